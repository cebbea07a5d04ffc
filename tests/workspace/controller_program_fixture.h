#pragma once
// The controller program command's tests: the current screen's controller
// is the fake, and the update's first pause can be acted in.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "../link/firmware_fixture.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "model/Struct.h"
#include "workspace/window_table.h"

// The current screen's controller is the fake: over TCP, or over its
// pseudo-terminal typed as the port. Its controller type is KT-R6 (163).
class ControllerProgramCommand : public RunningWorkspaceTest {
protected:
    void link_to_fake(bool serial) {
        control_card_struct* card = current_control_card();
        ASSERT_NE(card, nullptr);
        card->Screen_Control = QStringLiteral("KT-R6");
        if (serial) {
            card->Screen_Mode = 0;
            card->Screen_Com = host.start_pty();
            ASSERT_FALSE(card->Screen_Com.isEmpty());
        } else {
            const quint16 port = host.start_tcp(0);
            ASSERT_NE(port, 0);
            created_window_as<TForm9>("TForm9")->link().tcp_port = port;
            card->Screen_Mode = 1;
            card->Screen_Net_Mode = 1;
            card->Screen_IP = QStringLiteral("127.0.0.1");
        }
    }
    QString program_file(const QString& name, const QByteArray& bytes) {
        const QString path = folder() + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
    // The frames of an external-flash update of a 1636-byte body as the
    // fake logs them.
    static QStringList flash_update_lines(const QString& origin) {
        QStringList lines;
        for (int n = 0; n < 3; ++n) lines << origin + QStringLiteral(" flash block %1 512").arg(n);
        lines << origin + " flash block 3 100" << origin + " flash announce";
        for (int q = 0; q < 4; ++q) lines << origin + QStringLiteral(" flash header %1").arg(q);
        return lines << origin + " flash end";
    }
    link_context& link() { return created_window_as<TForm9>("TForm9")->link(); }
    // What the operator does in the update's first pause: told here while
    // the update still holds the link (its end comes after).
    void in_first_pause(const std::function<void()>& operator_acts) {
        auto acted = std::make_shared<bool>(false);
        link().pause_taken = [operator_acts, acted](int) {
            if (*acted) return;
            *acted = true;
            operator_acts();
        };
    }

    fake::FakeControllerHost host;
};
