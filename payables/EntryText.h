#pragma once
// What the payables entry rules accept from a typed field.
#include "platform/Currency.h"
#include <QString>
#include <optional>

namespace TavrelGlobal {

// Text that reaches a fixed-width file or log line (check files, "aplaser.log", the payables
// lines) holds no control character: a line break, tab or escape would break the line. The
// refusal naming the field, nullopt when the text may be stored.
std::optional<QString> controlCharacterRefusal(const QString& text, const QString& label);

// Money as typed into a field: empty is 0; text that is not an amount, or beyond the currency
// range, is nullopt.
std::optional<Currency> typedMoney(const QString& text);
// What is wrong with money as typed, said the same way for every field: "is not a number." or
// "is too large: the largest amount allowed is 99,999,999.99." (the field's largest, in
// cents); empty when the text is an amount no larger than that.
QString amountRefusal(const QString& text, Currency largest = Currency::largest());

}  // namespace TavrelGlobal
