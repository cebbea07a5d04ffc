#pragma once
// A fresh model with recording doubles of the main window's services, the
// program folder (and so "prj_tmp" and "config.cfg") in a temporary folder.
#include "model/Struct.h"
#include "model/package/project_package.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "model_doubles.h"
#include "platform/apppaths.h"
#include "test_support.h"

#include <QDir>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class PackageTest : public ModelServicesTest {
protected:
    void SetUp() override {
        ModelServicesTest::SetUp();
        fresh_model();
    }
    // A new run of the program: empty model, work folder as the main window makes it.
    void fresh_model() {
        reset_model();
        forget_project_files();
        services().prj_tmp_path = work();
        QDir().mkpath(work() + "doc");
        QDir().mkpath(work() + "txt");
        ensure_media_edt();
        screen()->max_regions = 8;
    }

    QString work() const { return dir.path() + "/prj_tmp/"; }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
};
