#pragma once
// Where files are on this system when the settings name them the Windows way.
#include <QString>

namespace Paths {

// "\hestrasys\hestra.mdb" lies under the home folder (~/hestrasys/hestra.mdb); a drive
// prefix ("f:") is dropped and the rest read the same way; "/" separators only and an
// absolute path leave it as it is. Each part of the path that exists is then found
// without regard to case, so "\HestraSys\Hestra.MDB" finds ~/hestrasys/hestra.mdb. A
// closing separator is kept.
QString toLocal(const QString& windowsPath);

// The folder for files the program once kept beside itself (batch report lists, saved
// reconciliations): ~/.local/share/tavrel unless a test chose another; created on demand.
QString userDataFolder();
// An empty folder goes back to the default.
void setUserDataFolder(const QString& folder);

// The folder of the running program.
QString programFolder();

}  // namespace Paths
