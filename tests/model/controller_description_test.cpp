// The controller description read both ways: type list, capabilities and the
// size tables they fill, ids, counts that the file may have made huge and
// names that could not be saved.
#include "model/controller_description.h"
#include "model_fixture.h"

using ledctl::controller_description;

namespace {

class ControllerDescription : public ModelTest {
protected:
    controller_description file(const QByteArray& text) {
        writeLedCtl(text);
        return controller_description();
    }
};

TEST_F(ControllerDescription, TypeListKeepsTheNamesPresentInOrder) {
    // A sparse list, an empty name, a key spelt "01", a name beyond the count
    // and a count no loop could walk.
    const auto f = file("[TYPE]\nc=2147483647\n5=E\n0=A\n2=\n01=X\n3=C\n[other]\n1=Y\n");
    EXPECT_EQ(f.type_names(), QStringList({"A", "C", "E"}));
    EXPECT_EQ(file("[TYPE]\nc=2\n0=A\n1=B\n2=C\n").type_names(), QStringList({"A", "B"}));
    EXPECT_EQ(file("[TYPE]\n0=A\n").type_names(), QStringList());
    EXPECT_EQ(controller_description(dir.filePath("missing.ctl")).type_names(), QStringList());
}

TEST_F(ControllerDescription, TwoSizeRowsGiveWidthsByHeight) {
    const auto f = file("[TYPE]\nc=1\n0=K\n[K]\nc=1\nS1=512\nS2=256\nD1=999\nw=6\nprg=4\np=2\nt=0x1E\n");
    const ledctl::type_capabilities caps = f.capabilities("K");
    EXPECT_EQ(caps.offered_modes(), 1);
    EXPECT_EQ(caps.widths[1][1], 0);  // the two-colour row is not offered
    EXPECT_EQ(caps.link_mask, 6);
    EXPECT_EQ(caps.max_programs, 4);
    EXPECT_EQ(caps.max_regions, 2);
    EXPECT_EQ(caps.region_mask, 0x1E);

    ensure_media_edt();
    control_card_struct card;
    card.max_width_table[1][3] = 77;  // left over from an earlier type
    card.max_height_table[1][3] = 48;
    ledctl::apply_type_capabilities(caps, card, screen());
    EXPECT_EQ(screen()->max_programs, 4);
    EXPECT_EQ(screen()->max_regions, 2);
    EXPECT_EQ(card.colour_mode_count, 1);
    EXPECT_EQ(card.max_height_table[0][2], 32);
    EXPECT_EQ(card.max_width_table[1][3], 77);
    for (int h : {1, 8, 16}) EXPECT_EQ(ledctl::largest_width_for_height(card, 0, h), 512) << h;
    for (int h : {17, 24, 32}) EXPECT_EQ(ledctl::largest_width_for_height(card, 0, h), 256) << h;
    EXPECT_EQ(ledctl::largest_width_for_height(card, 0, 33), 0);
    EXPECT_EQ(ledctl::largest_height(card, 0), 32);
    EXPECT_EQ(ledctl::largest_height(card, -1), 0);
    EXPECT_EQ(ledctl::largest_width_for_height(card, 3, 16), 0);
}

TEST_F(ControllerDescription, StepZeroIsListedButNeverMatches) {
    const auto caps = file("[K]\nc=3\nS0=4096\nS64=64\nT2=128\n").capabilities("K");
    control_card_struct card;
    ledctl::apply_type_capabilities(caps, card, nullptr);
    EXPECT_EQ(card.max_width_table[0][0], 4096);
    EXPECT_EQ(ledctl::largest_width_for_height(card, 0, 1), 64);
    EXPECT_EQ(ledctl::largest_height(card, 0), 1024);
    EXPECT_EQ(ledctl::largest_height(card, 1), 0);
    EXPECT_EQ(ledctl::largest_height(card, 2), 32);
}

TEST_F(ControllerDescription, TypeWithoutSectionOffersNothing) {
    const auto caps = file("[TYPE]\nc=1\n0=Ghost\n").capabilities("Ghost");
    EXPECT_EQ(caps.offered_modes(), 0);
    EXPECT_EQ(caps.link_mask, 0);
    EXPECT_EQ(caps.max_programs, 6);
    EXPECT_EQ(caps.max_regions, 3);
    EXPECT_EQ(caps.region_mask, 0);
    EXPECT_EQ(file("[K]\nc=9\n").capabilities("K").offered_modes(), 3);
    EXPECT_EQ(file("[K]\nc=-4\n").capabilities("K").offered_modes(), 0);
}

TEST_F(ControllerDescription, IdsResolveBothWays) {
    const auto f = file("[ID]\n12=N\nN=12\n161=KT-R5\nkt-r5=161\n");
    EXPECT_EQ(f.type_name_for_id(12, QStringLiteral("未知")), "N");
    EXPECT_EQ(f.type_id_for_name("N", 0), 12);
    EXPECT_EQ(f.type_id_for_name("KT-R5", 0), 161);
    EXPECT_EQ(f.type_name_for_id(99, QStringLiteral("未知")), QStringLiteral("未知"));
    EXPECT_EQ(f.type_name_for_id(99, QStringLiteral("UNKNOW")), QStringLiteral("UNKNOW"));
    EXPECT_EQ(f.type_id_for_name("Other", 162), 162);
    EXPECT_EQ(f.type_id_for_name("Other", 0), 0);
}

TEST_F(ControllerDescription, NamesHoldingANulByteAreRefused) {
    // The project file keeps a name only up to such a byte: a screen given it
    // would reopen with another type.
    static const char text[] = "[TYPE]\nc=3\n0=A\n1=K\0X\n2=C\ndefault=K\0X\ndefault moudle=M\0N\n[ID]\n7=K\0X\n8=C\n";
    const auto f = file(QByteArray(text, sizeof text - 1));
    EXPECT_EQ(f.type_names(), QStringList({"A", "C"}));
    EXPECT_EQ(f.default_type(), "KT-R5");
    EXPECT_EQ(f.default_module(), QStringLiteral(u"通用P10单红"));
    EXPECT_EQ(f.type_name_for_id(7, QStringLiteral("未知")), QStringLiteral("未知"));
    EXPECT_EQ(f.type_name_for_id(8, QStringLiteral("未知")), "C");

    control_card_struct card;
    ledctl::apply_new_screen_defaults(f, card);
    EXPECT_EQ(card.Screen_Control, "KT-R5");
    EXPECT_EQ(card.Screen_Type, QStringLiteral(u"通用P10单红"));
}

}  // namespace
