#pragma once
// The project-file tests' fixture over the shared recording doubles.
#include "model/Struct.h"
#include "model/projectfile/project_disk.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "model_doubles.h"
#include "platform/apppaths.h"
#include "test_support.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// A fresh model with the doubles in place, program folder in a temporary
// folder, and fixed regional formats.
class ProjectFileTest : public ModelServicesTest {
protected:
    void SetUp() override {
        ModelServicesTest::SetUp();
        RegionalFormats rf;
        rf.locale = QLocale(QLocale::Chinese, QLocale::China);
        rf.short_date = QStringLiteral("yyyy/M/d");
        rf.long_time = QStringLiteral("H:mm:ss");
        set_regional_formats(rf);
        fresh_model();
    }

    // Throws the model away and starts again (as a new run of the program).
    void fresh_model() {
        reset_model();
        forget_project_files();
        ensure_media_edt();
    }

    program_struct* program(int i) {
        program_struct* p = screen()->play_list->first_program;
        while (i-- > 0) p = p->next;
        return p;
    }
    window_struct* region(int prg, int i) {
        window_struct* w = program(prg)->first_region;
        while (i-- > 0) w = w->next;
        return w;
    }
};

// The document text without its comment line, for comparisons.
QByteArray without_comment(const QByteArray& xml);
