#pragma once
// The generated controls of the sending dialog, for code outside this library
// (the main window, tests) that reaches them by name.
#include "ui_device_list.h"
