#pragma once
// A window's control by its object name, as its form names it. Tests reach
// controls this way, so that no window's generated form class is public; a
// missing control fails the test with its name.
#include <QObject>
#include <stdexcept>
#include <string>

namespace testsupport {

template <class T> T* control(const QObject* window, const char* name) {
    T* c = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c) throw std::runtime_error(std::string("no control named ") + name);
    return c;
}

}  // namespace testsupport
