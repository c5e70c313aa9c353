#pragma once
// An entry field bound by its tag to the field of the same name, for the detail windows.
#include "textentry/Tessary.h"

inline Tessary* taggedField(QWidget* window, const QString& tag, int maxLength, Tessary::txtSTYLE style)
{
    auto* f = new Tessary(window);
    f->setObjectName(tag);
    f->setProperty("Tag", tag);
    f->letMaxLength(maxLength);
    f->letSTYLE(style);
    return f;
}
