#pragma once
// The folder the program's own files live in (next to the executable).
// Tests point it at a temporary folder.
#include <QString>

namespace plat {

QString programFolder();                       // with a trailing '/'
void setProgramFolder(const QString& folder);  // "" restores the executable's folder
QString programFile(const QString& relative);  // programFolder() + relative

}  // namespace plat
