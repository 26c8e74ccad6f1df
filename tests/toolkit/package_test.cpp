// UI packages: the component file format, atlases, and what a broken package does.
#include <filesystem>
#include <fstream>
#include <sstream>
#include "build_paths.h"

#include <chrono>

#include "ToolkitTestEnv.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GGraph.h"
#include "toolkit/GImage.h"
#include "toolkit/GList.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GSlider.h"
#include "toolkit/GTextField.h"
#include "toolkit/Transition.h"

namespace pebblix::test {
namespace {

// Loads UI packages and checks the objects built from them, the lines logged for bad input and
// what gets drawn. Most tests put small XML or JSON texts into the fixture's files, while one
// reads the real demo from disk. Files come first, then AddPackage, which reports broken or absent
// files, then CreateObject, which reports bad values and references as it builds. The log capture
// is made before AddPackage so that it sees both stages, and tests compare its counts, since how
// often something is said matters as much as what is said.
class PackageTest : public UiTest {
  protected:
    // The real Demo package from the source assets.
    void UseSourceAssets() {
        // Only readFile is replaced in a copy of the current services, so the rest stay as the
        // fixture set them. This has to happen before AddPackage, which reads through it.
        UIServices s = Services();
        s.readFile = [](std::string_view p) -> std::optional<std::vector<uint8_t>> {
            std::ifstream in(std::filesystem::path(PEBBLIX_SOURCE_ASSETS) / p, std::ios::binary);
            // A file that cannot be opened gives nullopt, while an empty one gives an empty
            // vector, so the two can be told apart.
            if (!in) return std::nullopt;
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string b = ss.str();
            return std::vector<uint8_t>(b.begin(), b.end());
        };
        SetServices(s);
    }
};

TEST_F(PackageTest, TheDemoWindowBuildsFromItsFiles) {
    UseSourceAssets();
    LogCapture log;
    ASSERT_NE(UIPackage::AddPackage("UI/Demo"), nullptr);
    GObjectPtr obj = UIPackage::CreateObject("Demo", "MainWnd");
    ASSERT_TRUE(obj);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;  // the demo is warning-free
    root->AddChild(obj);
    GComponent* wnd = obj->asCom();
    EXPECT_EQ(wnd->name(), "MainWnd");
    EXPECT_EQ(wnd->size(), (Vec2{640, 1136}));
    ASSERT_NE(wnd->GetChild("close_panel"), nullptr);
    EXPECT_FLOAT_EQ(wnd->GetChild("close_panel")->alpha(), 0.6f);
    GComponent* panel = wnd->GetChild("dipanel")->asCom();
    ASSERT_NE(panel, nullptr);

    // Instances of another component, resized, with their own titles.
    GButton* levels = panel->GetChild("levelsTab")->asButton();
    GButton* settings = panel->GetChild("settingsTab")->asButton();
    ASSERT_TRUE(levels && settings);
    EXPECT_EQ(levels->title(), "Levels");
    EXPECT_EQ(levels->size(), (Vec2{230, 80}));
    EXPECT_EQ(levels->GetChild("face")->size(), (Vec2{230, 80}));  // follows by its relation
    EXPECT_TRUE(levels->selected());

    // The tab controller drives text and visibility.
    Controller* tab = wnd->GetController("tab");
    ASSERT_NE(tab, nullptr);
    GObject* list = panel->GetChild("lv_list");
    GObject* slider = panel->GetChild("SoundBtn");
    EXPECT_TRUE(list->internalVisible());
    EXPECT_FALSE(slider->internalVisible());
    // The point is inside the 230 by 80 tab, turned into screen coordinates because touches are
    // given there. The tap changes the controller's page, and the checks below follow that one
    // change through text, visibility and selection.
    Tap(settings->LocalToGlobal({100, 40}));
    EXPECT_EQ(tab->selectedPage(), "settings");
    EXPECT_EQ(panel->GetChild("titleLab")->text(), "Settings");
    EXPECT_FALSE(list->internalVisible());
    EXPECT_TRUE(slider->internalVisible());
    EXPECT_FALSE(levels->selected());
    EXPECT_NEAR(slider->asSlider()->value(), 0.5, 1e-6);

    // The progress bar's values from the instance.
    GProgressBar* bar = panel->GetChild("starbar")->asProgress();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->max(), 30);
    EXPECT_EQ(bar->text(), "12/30");
    // The instance sets 12 of 30, so the bar takes 392 * 12 / 30 = 156.8 px, with half a pixel
    // allowed for rounding.
    EXPECT_NEAR(bar->GetChild("bar")->width(), 392 * 12 / 30.f, 0.5f);

    // List items are made from their component, with its controllers and gears.
    tab->SetSelectedPage("levels");
    GList* lv = list->asList();
    lv->SetItemRenderer([](int i, GObject* item) {
        item->SetText(std::to_string(i + 1));
        // Items 0, 1 and 2 take pages 1, 2 and 3, and all later ones page 4. So item 0 shows its
        // first star but not its second, and item 5 shows the lock in place of its title.
        item->asCom()->GetController("lv")->SetSelectedIndex(i < 3 ? i + 1 : 4);
    });
    lv->SetNumItems(30);
    ASSERT_GT(lv->numChildren(), 0);
    GComponent* first = lv->GetChildAt(0)->asCom();
    EXPECT_EQ(first->text(), "1");
    EXPECT_TRUE(first->GetChild("star1")->internalVisible());
    EXPECT_FALSE(first->GetChild("star2")->internalVisible());
    GComponent* locked = lv->GetChildAt(5)->asCom();
    EXPECT_TRUE(locked->GetChild("lock")->internalVisible());
    EXPECT_FALSE(locked->GetChild("title")->internalVisible());
    EXPECT_EQ(first->GetChild("star2")->x() - first->GetChild("star1")->x(), 32);  // placed by their group

    // The open transition, with its sound.
    std::vector<std::string> sounds;
    // Set before Play, because the sound is expected as soon as the transition starts, before any
    // tick.
    UIConfig::playSound = [&](const std::string& s, float) { sounds.push_back(s); };
    Transition* up = wnd->GetTransition("up_in");
    ASSERT_NE(up, nullptr);
    int done = 0;
    up->Play([&] { ++done; });
    // Play puts the panel at its starting place at once: y 1136 is the window's height, so it
    // begins just below the bottom edge. Four ticks of 0.1 s then bring it to y 200 and call the
    // completion callback once.
    EXPECT_EQ(panel->xy(), (Vec2{40, 1136}));
    EXPECT_EQ(sounds, std::vector<std::string>{"界面弹出"});
    Tick(0.1, 4);
    EXPECT_EQ(panel->xy(), (Vec2{40, 200}));
    EXPECT_EQ(done, 1);
    // The callback is global and holds a reference to the local sounds, so it is taken away before
    // that vector is destroyed.
    UIConfig::playSound = nullptr;

    // A pressed button darkens its face through the "button" page.
    GButton* close = panel->GetChild("close_btn")->asButton();
    Press(close->LocalToGlobal({150, 35}));
    EXPECT_EQ(close->GetChild("face")->color(), (Color{0x2e, 0x8b, 0x3a, 255}));
    Release(close->LocalToGlobal({150, 35}));
    EXPECT_EQ(close->GetChild("face")->color(), (Color{0x3c, 0xb4, 0x4b, 255}));

    // Emptied so that only the sprites of the next draw are counted.
    renderer.Clear();
    root->DrawTree(renderer);
    EXPECT_GT(renderer.sprites.size(), 20u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PackageTest, AMalformedComponentIsReportedWithPathAndLineAndTheRestLoads) {
    files.Put("ui/Bad/package.xml",
              "<package name='Bad'>\n  <component name='Good'/>\n  <component name='Broken'/>\n</package>\n");
    files.Put("ui/Bad/Good.xml",
              "<component size='10,10'>\n  <graph name='g' size='5,5' fill='#ff0000'/>\n</component>\n");
    files.Put("ui/Bad/Broken.xml",
              "<component size='10,10'>\n  <graph name='g'/>\n  <text name='t'>\n</component>\n");
    LogCapture log;
    ASSERT_NE(UIPackage::AddPackage("UI/Bad"), nullptr);
    EXPECT_EQ(log.Count("ui/Bad/Broken.xml:4: "), 1) << (log.lines.empty() ? "" : log.lines[0].second);
    auto good = UIPackage::CreateObject("Bad", "Good");
    ASSERT_TRUE(good);
    EXPECT_NE(good->asCom()->GetChild("g"), nullptr);
    // The parse error is in the log by now, so the count is taken here to show that the first
    // failed build adds one line and the second adds none.
    const size_t before = log.lines.size();
    EXPECT_EQ(UIPackage::CreateObject("Bad", "Broken"), nullptr);
    EXPECT_EQ(log.lines.size(), before + 1);
    EXPECT_EQ(UIPackage::CreateObject("Bad", "Broken"), nullptr);
    EXPECT_EQ(log.lines.size(), before + 1);  // said once
    EXPECT_EQ(UIPackage::GetItemURL("Bad", "Good"), "ui://Bad/Good");
    // An unknown item gives an empty URL rather than one that leads nowhere.
    EXPECT_EQ(UIPackage::GetItemURL("Bad", "Nope"), "");
}

TEST_F(PackageTest, UnknownAttributesAndBadValuesAreWarnedWithTheirLine) {
    files.Put("UI/W/package.xml",
              "<package name='W'><component name='C'/><image name='x' file='x.png'/></package>");
    files.Put("UI/W/C.xml",
              "<component size='100,100'>\n"
              "  <text name='t' colour='#ffffff'/>\n"
              "  <graph name='g' xy='a,b' fill='#00ff00'/>\n"
              "  <image name='i' src='ui://W/nothing'/>\n"
              "  <widget name='w'/>\n"
              "  <graph name='h'><gear controller='none' visible='a'/></graph>\n"
              "</component>\n");
    LogCapture log;
    // The bare name W is found under UI/. The absent image file is reported while loading; the
    // problems inside C.xml only show up when the component is built.
    ASSERT_NE(UIPackage::AddPackage("W"), nullptr);
    EXPECT_EQ(log.Count("UI/W/package.xml:1: image \"x\": missing file UI/W/x.png"), 1);
    auto c = UIPackage::CreateObject("W", "C");
    // None of the five faults in C.xml stops the build: each is logged with its own line number,
    // and the rest of the component is still made.
    ASSERT_TRUE(c);
    EXPECT_EQ(log.Count("UI/W/C.xml:2: <text>: unknown key 'colour'"), 1);
    EXPECT_EQ(log.Count("UI/W/C.xml:3: xy=\"a,b\" is not two numbers"), 1);
    EXPECT_EQ(log.Count("UI/W/C.xml:4: no image ui://W/nothing"), 1);
    EXPECT_EQ(log.Count("UI/W/C.xml:5: unknown element <widget>"), 1);
    EXPECT_EQ(log.Count("UI/W/C.xml:6: no controller \"none\""), 1);
    // What could be built is there; the missing image draws nothing and says so no more.
    EXPECT_NE(c->asCom()->GetChild("g"), nullptr);
    // The unreadable xy was dropped, leaving the graph at the default position.
    EXPECT_EQ(c->asCom()->GetChild("g")->xy(), (Vec2{0, 0}));
    root->AddChild(c);
    // Drawing twice shows that an image without a source does not log on every frame.
    const size_t lines = log.lines.size();
    root->DrawTree(renderer);
    root->DrawTree(renderer);
    EXPECT_TRUE(renderer.sprites.empty());
    EXPECT_EQ(log.lines.size(), lines);
}

TEST_F(PackageTest, AnAttributeNoReaderAsksForIsReportedOncePerFile) {
    files.Put("UI/K/package.xml",
              "<package name='K'>\n<component name='C' nine='1,1,1,1'/>\n<component name='D'/></package>");
    files.Put("UI/K/C.xml",
              "<component size='100,100'>\n"
              "  <button name='a' size='10,10' sond='x'/>\n"
              "  <button name='b' size='10,10' sond='x' title='B'/>\n"
              "  <component name='c' size='10,10' mode='check' down-scale='0.9'/>\n"
              "  <transition name='t'><item target='a' type='visible' value='false' from='1'/></transition>\n"
              "</component>\n");
    files.Put("UI/K/D.xml", "<component size='10,10'><graph name='g' sond='x'/></component>\n");
    LogCapture log;
    ASSERT_NE(UIPackage::AddPackage("K"), nullptr);
    // The key nine is rejected here because it stands on a component entry; on an atlas image it
    // is read.
    EXPECT_EQ(log.Count("UI/K/package.xml:2: <component>: unknown key 'nine'"), 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(UIPackage::CreateObject("K", "C"));
    ASSERT_TRUE(UIPackage::CreateObject("K", "D"));
    // The typo copied onto two buttons and built three times is one line; another file says it again.
    EXPECT_EQ(log.Count("unknown key 'sond'"), 2);
    EXPECT_EQ(log.Count("UI/K/C.xml:2: <button>: unknown key 'sond'"), 1);
    EXPECT_EQ(log.Count("UI/K/D.xml:1: <graph>: unknown key 'sond'"), 1);
    // Known elsewhere, but nothing reads it here.
    EXPECT_EQ(log.Count("UI/K/C.xml:4: <component>: unknown key 'mode'"), 1);
    EXPECT_EQ(log.Count("UI/K/C.xml:4: <component>: unknown key 'down-scale'"), 1);
    EXPECT_EQ(log.Count("UI/K/C.xml:5: <item>: unknown key 'from'"), 1);
    // The six are nine, sond once for each of the two files, mode, down-scale and from.
    EXPECT_EQ(log.Count("unknown key"), 6) << "nothing that is read counts as unknown";
}

TEST_F(PackageTest, AtlasImagesShareTheirPageAndGoWithThePackage) {
    // Items a and b lie side by side on page 0. Item c asks for page 3 where only page 0 exists,
    // so it is reported while the other two stay usable.
    files.Put("UI/At/atlas.json", R"({"pages":["atlas0.png"],"items":{
        "a":{"page":0,"x":0,"y":0,"w":30,"h":20},
        "b":{"page":0,"x":30,"y":0,"w":40,"h":40,"nine":[10,10,10,10]},
        "c":{"page":3,"x":0,"y":0,"w":1,"h":1}}})");
    files.PutBytes("UI/At/atlas0.png", FakePng(256, 256));
    LogCapture log;
    UIPackage* pkg = UIPackage::AddPackage("At");  // no package.xml: the atlas alone
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(log.Count("\"c\" names no page"), 1);
    auto a = UIPackage::CreateObject("At", "a");
    auto b = UIPackage::CreateObjectFromURL("ui://At/b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), (Vec2{30, 20}));
    EXPECT_TRUE(b->asImage()->item()->hasNine);
    b->SetXY(100, 0);
    root->AddChild(a);
    root->AddChild(b);
    root->DrawTree(renderer);
    ASSERT_EQ(renderer.sprites.size(), 2u);
    // Children are drawn in the order they were added, so sprite 1 is b, and its source is b's
    // rectangle within the shared page.
    EXPECT_EQ(renderer.sprites[1].sprite.src, (Rect{30, 0, 40, 40}));
    EXPECT_EQ(renderer.loads, 1);  // one page for both
    EXPECT_EQ(renderer.sprites[0].sprite.texture, renderer.sprites[1].sprite.texture);
    // Counted after drawing, when the page's texture is in use. Removing the package must free
    // exactly that one, although both objects are still on stage.
    const size_t live = renderer.liveTextures();
    UIPackage::RemovePackage("UI/At");
    EXPECT_EQ(renderer.liveTextures(), live - 1);
    EXPECT_FALSE(UIPackage::IsLoaded("At"));
    // The sprites of the first draw are cleared, or the check below would still see them.
    renderer.Clear();
    root->DrawTree(renderer);
    EXPECT_TRUE(renderer.sprites.empty());  // the objects stay, drawing nothing
}

TEST_F(PackageTest, ComponentsReferToOthersAndLoopsAreCut) {
    files.Put("UI/A/package.xml",
              "<package name='A'><component name='Loop'/><component name='Host'/></package>");
    files.Put("UI/A/Loop.xml",
              "<component size='10,10'><component name='me' src='ui://A/Loop'/></component>");
    files.Put("UI/A/Host.xml",
              "<component size='300,300'>\n"
              "  <controller name='c' pages='a,b'/>\n"
              "  <button name='btn' src='ui://B/Btn' xy='10,20' title='Go'>\n"
              "    <gear controller='c' xy='b:100,100'/>\n"
              "  </button>\n"
              "</component>\n");
    files.Put("UI/B/package.xml", "<package name='B'><component name='Btn'/></package>");
    files.Put("UI/B/Btn.xml", "<button size='100,50' title='?'/>");
    LogCapture log;
    UIPackage::AddPackage("A");
    // A reference is looked up when the object is built, not when its package loads. The host is
    // therefore still made, only without the button, and the log points at the button's line.
    auto partial = UIPackage::CreateObject("A", "Host");  // package B is not loaded yet
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->asCom()->GetChild("btn"), nullptr);
    EXPECT_EQ(log.Count("UI/A/Host.xml:3: no component ui://B/Btn"), 1);
    UIPackage::AddPackage("B");
    // A new host is created now that B is loaded, and this time the button is found.
    auto host = UIPackage::CreateObject("A", "Host");
    ASSERT_TRUE(host);
    GButton* btn = host->asCom()->GetChild("btn")->asButton();
    ASSERT_NE(btn, nullptr);
    // What the host writes on the instance wins over the component's own values: the title is Go,
    // not the question mark in Btn.xml.
    EXPECT_EQ(btn->title(), "Go");
    EXPECT_EQ(btn->xy(), (Vec2{10, 20}));
    // Selecting page b makes the gear apply the position it holds for that page, moving the button
    // from 10,20 to 100,100.
    host->asCom()->GetController("c")->SetSelectedPage("b");
    EXPECT_EQ(btn->xy(), (Vec2{100, 100}));

    auto loop = UIPackage::CreateObject("A", "Loop");
    EXPECT_TRUE(loop);  // built down to the limit, then cut
    // However deep the nesting went, the cut is logged once.
    EXPECT_EQ(log.Count("nest deeper"), 1);

    // Three instances of itself on every level: three to the sixteenth objects, unless capped.
    files.Put("UI/C/package.xml", "<package name='C'><component name='Fan'/></package>");
    files.Put("UI/C/Fan.xml",
              "<component size='10,10'><component src='ui://C/Fan'/><component src='ui://C/Fan'/>"
              "<component src='ui://C/Fan'/></component>");
    UIPackage::AddPackage("C");
    // Three to the sixteenth is about 43 million objects. The depth limit alone would allow that,
    // so a cap on the total has to end the build, and the time bound shows that it does.
    const auto start = std::chrono::steady_clock::now();
    auto fan = UIPackage::CreateObject("C", "Fan");
    EXPECT_TRUE(fan);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(log.Count("more than 20000 objects"), 1);
    // This counts every line since the start of the test, including those from Host and Loop.
    EXPECT_LE(log.lines.size(), 40u) << "a handful of lines, not one per cut";

    // A package that is not there gives null and one line with the name as it was asked for.
    EXPECT_EQ(UIPackage::AddPackage("UI/Nowhere"), nullptr);
    EXPECT_EQ(log.Count("package \"UI/Nowhere\" not found"), 1);
}

}  // namespace
}  // namespace pebblix::test
