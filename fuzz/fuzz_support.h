#pragma once
// What every fuzz target shares: one Qt application on the offscreen
// platform, a scratch folder for the process (removed at exit), and a fresh
// model with the workspace doubles for the targets that read projects. Each
// target defines LLVMFuzzerTestOneInput and calls fuzz::init() first.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

void init();
QString scratch();  // with a trailing '/'
// Writes the input to scratch() + name and returns the full path.
QString writeScratch(const QString& name, const QByteArray& bytes);
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
// An empty model with the doubles in place; the program folder and the
// package work folder ("prj_tmp/") in the scratch folder.
void freshModel();

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
