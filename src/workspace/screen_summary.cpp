/*
 * Builds the screen summary's four rows from a controller record, naming colour mode and link in
 * the applied language.
 */
#include "screen_summary.h"

#include "model/Struct.h"
#include "model/services.h"

QString colour_mode_text(int index) {
    static const char* const keys[3][2] = {
        {"SingleColor", "Single color"}, {"TwoColors", "Two colors"}, {"ThreeColors", "Three colors"}};
    // Without a language file even a valid index gives no name, so the size row ends in " , ".
    if (index < 0 || index > 2 || !has_language_file()) return QString();
    return language_text(QStringLiteral("Text"), QString::fromLatin1(keys[index][0]),
                         QString::fromLatin1(keys[index][1]));
}

QStringList screen_summary_rows(const control_card_struct& c) {
    QString link;
    // Mode 0 gives Screen_Com and its baud rate, 1 the network word and Screen_IP, 2 GPRS and the
    // server address; any other mode leaves the link row empty.
    switch (c.Screen_Mode) {
    case 0:
        link = QStringLiteral("%1 , Baudrate %2").arg(c.Screen_Com, c.Screen_ComB);
        break;
    case 1: {
        const QString word = language_text_or(QStringLiteral("Text"), QStringLiteral("Network"),
                                              QStringLiteral("Network"), QStringLiteral(u"网络"));
        link = QStringLiteral("%1 , %2").arg(word, c.Screen_IP);
        break;
    }
    case 2:
        link = QStringLiteral("GPRS , %1").arg(c.Screen_Server_IP);
        break;
    default:
        break;
    }
    return {
        c.Screen_Control,
        QStringLiteral("%1*%2 , %3")
            .arg(QString::number(c.Screen_Width), QString::number(c.Screen_Height), colour_mode_text(c.Screen_Color)),
        link, c.Prj_File};
}
