// The festival page: entries added from the menu in their stored form, the
// chosen entry's date, kind and text edited, the length limit for additions
// and edits alike, the selection reset after delete and clear, the text box
// refusing the separator, and the font settings.
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "attributes/festival_page.h"
#include "fixture.h"
#include "platform/gfx/fonts.h"

namespace {

class FestivalPage : public PanelTest {
protected:
    RecordingNotifier notifier;
    void SetUp() override {
        PanelTest::SetUp();
        services().notifier = &notifier;
        ASSERT_TRUE(tree.add_region_ui(REGION_FESTIVAL));
        select_region_node(0, 1);
    }
    festival_page* page() { return static_cast<festival_page*>(panel->page(9)); }
    QTreeWidget* list() { return find<QTreeWidget>("lv_festival"); }
    QString text() { return region()->Text; }
    QStringList row(int r) {
        QTreeWidgetItem* item = list()->topLevelItem(r);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }
    void pick(int r) { list()->setCurrentItem(list()->topLevelItem(r)); }
    // The menu item with this tag.
    void menu_item(int tag) {
        for (QAction* a : page()->pm_festival()->findChildren<QAction*>())
            if (a->property("Tag").isValid() && a->property("Tag").toInt() == tag) return a->trigger();
        FAIL() << "no menu item " << tag;
    }
};

TEST_F(FestivalPage, AddingAndEditingTheChosenEntry) {
    menu_item(0);
    EXPECT_EQ(text(), QStringLiteral(u"1|?|0x0101|?|春节\r\n"));
    EXPECT_EQ(row(0), QStringList({QStringLiteral(u"农历"), " 1 - 1 ", QStringLiteral(u"春节")}));
    EXPECT_TRUE(find<QGroupBox>("grp_festival")->isEnabled());  // the loader enables it

    pick(0);
    EXPECT_TRUE(find<QGroupBox>("grp_festival")->isEnabled());
    EXPECT_EQ(find<QComboBox>("cbb_date_type")->currentIndex(), 1);
    EXPECT_EQ(find<QLineEdit>("edt_fest_text")->text(), QStringLiteral(u"春节"));
    EXPECT_EQ(panel->loading_flag(), 0);
    const int drawn = redraws;

    choose("cbb_fest_month", 2);
    EXPECT_EQ(text(), QStringLiteral(u"1|?|769|?|春节|?|\r\n"));
    EXPECT_EQ(row(0)[1], " 3 - 1 ");
    choose("cbb_fest_day", 14);
    choose("cbb_date_type", 0);
    EXPECT_EQ(row(0)[0], QStringLiteral(u"公历"));
    EXPECT_EQ(redraws, drawn);  // date and kind are not drawn
    auto* box = find<QLineEdit>("edt_fest_text");
    box->selectAll();
    QTest::keyClicks(box, "a|?|b");
    box->insert("\r\n");             // a pasted line break
    EXPECT_EQ(box->text(), "a||b");  // no separator ever forms
    EXPECT_EQ(text(), QStringLiteral(u"0|?|783|?|a||b|?|\r\n"));
    EXPECT_EQ(row(0)[2], "a||b");
    EXPECT_GT(redraws, drawn);

    click("btn_new_festival");
    EXPECT_EQ(festival::entries(text()).last(), QStringLiteral(u"1|?|0x0101|?|新建节日"));
}

TEST_F(FestivalPage, AllDefaultsInMenuOrderAndTheLimit) {
    find<QMenu>("pm_festival");
    for (QAction* a : page()->pm_festival()->actions())
        if (a->objectName() == "N12") a->trigger();
    const QStringList entries = festival::entries(text());
    ASSERT_EQ(entries.size(), 15);
    EXPECT_EQ(entries.first(), QStringLiteral(u"1|?|0x0101|?|春节"));
    EXPECT_EQ(entries[7], QStringLiteral(u"0|?|0x0101|?|元旦"));
    EXPECT_EQ(entries.last(), QStringLiteral(u"0|?|0x0C19|?|圣诞节"));
    EXPECT_EQ(list()->topLevelItemCount(), 15);

    // A list of 2028 characters takes no more entries, and no longer text.
    QStringList many;
    for (int i = 0; i < 125; ++i) many << QStringLiteral("0|?|0x0101|?|a");
    many << QStringLiteral("0|?|0x0101|?|bbbbbbbbbbbbb");
    const QString near = festival::join(many);
    ASSERT_EQ(near.size(), 2028);
    region()->Text = near;
    select_region_node(0, 1);
    menu_item(3);
    click("btn_new_festival");
    EXPECT_EQ(notifier.boxes, QStringList({QStringLiteral(u"节日过多"), QStringLiteral(u"节日过多")}));
    EXPECT_EQ(text(), near);
    pick(125);
    choose("cbb_fest_month", 2);  // decimal date and closing separator: as long as before
    const QString edited = text();
    EXPECT_EQ(edited.size(), 2028);
    EXPECT_NE(edited, near);
    auto* box = find<QLineEdit>("edt_fest_text");
    box->end(false);
    QTest::keyClicks(box, "z");
    EXPECT_EQ(notifier.boxes.size(), 3);
    EXPECT_EQ(text(), edited);
    EXPECT_EQ(box->text(), "bbbbbbbbbbbbb");  // the box shows the entry as it stayed
}

TEST_F(FestivalPage, DeleteAndClearNeedARowAndResetTheSelection) {
    region()->Text = QStringLiteral(u"0|?|0x0101|?|a\r\n1|?|0x0202|?|b\r\n5|?|0x0303|?|c\r\n");
    select_region_node(0, 1);
    EXPECT_EQ(row(2)[0], QString());  // a kind other than the two known
    EXPECT_EQ(row(1), QStringList({QStringLiteral(u"农历"), " 2 - 2 ", "b"}));

    click("btn_fest_clear");  // no row chosen
    click("btn_del_festival");
    EXPECT_EQ(festival::entries(text()).size(), 3);

    pick(1);
    EXPECT_EQ(region()->selected_festival(), 1);
    click("btn_del_festival");
    EXPECT_EQ(text(), QStringLiteral(u"0|?|0x0101|?|a\r\n5|?|0x0303|?|c\r\n"));
    EXPECT_EQ(list()->selectedItems().size(), 0);
    EXPECT_TRUE(find<QGroupBox>("grp_festival")->isEnabled());
    // An edit now reaches no entry.
    choose("cbb_fest_month", 5);
    EXPECT_EQ(text(), QStringLiteral(u"0|?|0x0101|?|a\r\n5|?|0x0303|?|c\r\n"));

    pick(0);
    click("btn_fest_clear");
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

TEST_F(FestivalPage, FontSettings) {
    choose("cbb_fest_font_color", 2);
    EXPECT_EQ(region()->Font_Color, 2);
    find<QSpinBox>("ud_fest_font_size")->setValue(40);
    EXPECT_EQ(region()->Font_Size, 40);
    auto* fonts = find<QComboBox>("cbb_fest_font_name");
    ASSERT_GT(fonts->count(), 1);
    choose("cbb_fest_font_name", 1);
    EXPECT_EQ(region()->Font_Name.str(), fonts->itemText(1));
    EXPECT_EQ(redraws, 3);
    // An installed family is offered and stored by its name.
    const int installed = fonts->findText(gfx::cjkFamily());
    ASSERT_GE(installed, 0);
    choose("cbb_fest_font_name", installed);
    EXPECT_EQ(region()->Font_Name.str(), gfx::cjkFamily());
}

}  // namespace
