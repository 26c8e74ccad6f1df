/*
 * Turns the XML of a component file into live objects. BuildComponent makes the root from its tag
 * and passes it to SetupContainer, which applies the common attributes, then builds controllers,
 * children and transitions, and ends with the widget settings. BuildChild picks a builder by tag,
 * adds the result to its parent and binds its gears; an element with "src" leads back to
 * BuildComponent one level deeper. Controller lookups search the stack of enclosing components in
 * Ctx, innermost first. Input that cannot be used is mostly logged with its place and left out, so
 * the rest of the window still builds.
 */
#include "toolkit/UIBuilder.h"

#include <cstdlib>
#include <unordered_map>

#include <pugixml.hpp>

#include "engine/log.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GGraph.h"
#include "toolkit/GGroup.h"
#include "toolkit/GImage.h"
#include "toolkit/GList.h"
#include "toolkit/GLoader.h"
#include "toolkit/GProgressBar.h"
#include "toolkit/GSlider.h"
#include "toolkit/GTextField.h"
#include "toolkit/Gear.h"
#include "toolkit/ScrollPane.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "toolkit/XmlKeys.h"

namespace pebblix::toolkit::detail {

namespace {

// Depth counts component files instanced through "src", not inline nesting. The top file is 0, so
// an instance at depth 16 is still built and one at 17 is refused.
constexpr int kMaxDepth = 16;
// Objects one top-level build may make. Components that each hold several instances of the next
// multiply: sixteen levels of two are 65 536 objects. No window needs a fraction of this.
constexpr int kMaxObjects = 20000;
// Objects made by the build under way (builds run on the main thread, one at a time), and whether it
// has reported a cut loop: one line per build, not one per cut.
int g_built = 0;
bool g_loopReported = false;

// One per component file being built. An instance's file gets its own with an empty scope stack,
// so gears inside it cannot reach controllers of the component that uses it. It holds references,
// so the item and the keys must outlive it.
struct Ctx {
    const PackageItem& item;
    int depth;
    XmlKeys& keys;
    std::vector<GComponent*> scopes;  // components being built, innermost last

    std::string Where(const pugi::xml_node& n) const { return keys.Where(n); }
    void Warn(const pugi::xml_node& n, const std::string& msg) const { engine::Log::Warn(Where(n) + msg); }
    void Error(const pugi::xml_node& n, const std::string& msg) const { engine::Log::Error(Where(n) + msg); }
};

// Attribute readers: a value that does not parse is a warning with the line, and the default stays.
// Whatever they are asked for counts as a known attribute of the element.
struct Attr {
    // Callers below use what Str returns without a null check, so an absent attribute has to read
    // as an empty string.
    const Ctx& ctx;
    const pugi::xml_node& n;

    const char* Str(const char* name) const { return ctx.keys.Str(n, name); }
    bool Has(const char* name) const { return ctx.keys.Has(n, name); }
    void Bad(const char* name, const char* what) const {
        ctx.Warn(n, std::string(name) + "=\"" + Str(name) + "\" is not " + what);
    }
    // The readers return true only when the attribute is there and parses, and otherwise leave
    // "out" as it was. Callers rely on both: some pass an uninitialised variable and use it only
    // on true, others put the default in first and ignore the result.
    bool Bool(const char* name, bool& out) const {
        if (!Has(name)) return false;
        const std::string_view v = Str(name);
        if (v == "true" || v == "1" || v == "yes") return out = true, true;
        if (v == "false" || v == "0" || v == "no") return out = false, true;
        Bad(name, "true or false");
        return false;
    }
    bool Float(const char* name, float& out) const {
        if (!Has(name)) return false;
        float v;
        if (!ParseFloats(Str(name), &v, 1)) return Bad(name, "a number"), false;
        out = v;
        return true;
    }
    // Read as a float and cut towards zero, so "2.7" gives 2 and "-2.7" gives -2.
    bool Int(const char* name, int& out) const {
        float f = 0;
        if (!Float(name, f)) return false;
        out = static_cast<int>(f);
        return true;
    }
    bool Pair(const char* name, Vec2& out) const {
        if (!Has(name)) return false;
        float v[2];
        if (!ParseFloats(Str(name), v, 2)) return Bad(name, "two numbers \"x,y\""), false;
        out = {v[0], v[1]};
        return true;
    }
    bool Colour(const char* name, Color& out) const {
        if (!Has(name)) return false;
        Color c;
        if (!ParseColor(Str(name), c)) return Bad(name, "a colour \"#rrggbb\" or \"#rrggbbaa\""), false;
        out = c;
        return true;
    }
    // Words match exactly, case included. The names tried so far are gathered along the way, so by
    // the time nothing has matched the warning can list them all.
    template <class E>
    bool Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values, E& out) const {
        if (!Has(name)) return false;
        const std::string_view v = Str(name);
        std::string list;
        for (const auto& [k, e] : values) {
            if (v == k) return out = e, true;
            list += list.empty() ? k : std::string(", ") + k;
        }
        Bad(name, ("one of " + list).c_str());
        return false;
    }
};

// The title formats shared by progress bars and sliders.
bool ReadTitleType(const Attr& a, ProgressTitleType& tt) {
    return a.Enum<ProgressTitleType>("title-type",
                                     {{"percent", ProgressTitleType::Percent},
                                      {"value-max", ProgressTitleType::ValueAndMax},
                                      {"value", ProgressTitleType::Value},
                                      {"max", ProgressTitleType::Max}},
                                     tt);
}

// Runs twice on an instance: once with its file's root element and once with the element that
// places it. So an attribute left out must keep the object's present value; the pivot, anchor and
// position are read back from the object for that reason.
void ApplyCommon(const Ctx& ctx, const pugi::xml_node& n, GObject& o, Vec2 offset = {}) {
    const Attr a{ctx, n};
    if (a.Has("name")) o.SetName(a.Str("name"));
    Vec2 v;
    if (a.Pair("size", v)) o.SetSize(v);
    bool anchor = o.pivotAsAnchor();
    a.Bool("anchor", anchor);
    Vec2 pivot{o.pivotX(), o.pivotY()};
    a.Pair("pivot", pivot);
    o.SetPivot(pivot.x, pivot.y, anchor);
    Vec2 xy = o.xy();
    if (a.Pair("xy", v)) xy = v;
    // The offset is the position of the enclosing group: a member at 10,20 in a group at 100,50
    // goes to 110,70, and one still at 0,0 without an xy goes to 100,50.
    if (a.Has("xy") || offset != Vec2{}) o.SetXY(xy + offset);
    if (a.Pair("scale", v)) o.SetScale(v);
    float f;
    if (a.Float("rotation", f)) o.SetRotation(f);
    if (a.Float("alpha", f)) o.SetAlpha(f);
    bool b;
    if (a.Bool("visible", b)) o.SetVisible(b);
    if (a.Bool("touchable", b)) o.SetTouchable(b);
    if (a.Bool("grayed", b)) o.SetGrayed(b);
    if (a.Bool("enabled", b)) o.SetEnabled(b);
    if (a.Bool("draggable", b)) o.SetDraggable(b);
    int i;
    if (a.Int("sorting", i)) o.SetSortingOrder(i);
    if (a.Has("data")) o.SetData(std::string(a.Str("data")));
    if (a.Has("relation")) {
        // The bits start from zero, not from the object's present relations, so the list has to be
        // complete. "right,bottom" sets two bits. Words are not trimmed: in "right, bottom" the
        // second is " bottom" and only draws the warning.
        uint8_t r = 0;
        std::string_view s = a.Str("relation");
        while (!s.empty()) {
            const size_t c = s.find(',');
            const std::string_view w = s.substr(0, c);
            if (w == "width")
                r |= kRelationWidth;
            else if (w == "height")
                r |= kRelationHeight;
            else if (w == "size")
                r |= kRelationWidth | kRelationHeight;
            else if (w == "right")
                r |= kRelationRight;
            else if (w == "bottom")
                r |= kRelationBottom;
            else if (w == "center")
                r |= kRelationCenter;
            else if (w == "middle")
                r |= kRelationMiddle;
            else
                ctx.Warn(n, "relation \"" + std::string(w) +
                                "\" is not width, height, size, right, bottom, center or middle");
            if (c == std::string_view::npos) break;
            s.remove_prefix(c + 1);
        }
        o.SetRelations(r);
    }
}

void ApplyTextFormat(const Ctx& ctx, const pugi::xml_node& n, GTextField& t) {
    const Attr a{ctx, n};
    // Starts from the present format and writes it back once, so attributes left out keep their
    // value. ApplyWidget uses this for button titles too, which lets a button element carry font
    // attributes.
    TextFormat f = t.textFormat();
    a.Int("font-size", f.size);
    a.Colour("color", f.color);
    a.Enum<AlignH>("align", {{"left", AlignH::Left}, {"center", AlignH::Center}, {"right", AlignH::Right}},
                   f.align);
    a.Enum<AlignV>("valign", {{"top", AlignV::Top}, {"middle", AlignV::Middle}, {"bottom", AlignV::Bottom}},
                   f.valign);
    a.Bool("bold", f.bold);
    a.Int("outline", f.outline);
    a.Colour("outline-color", f.outlineColor);
    a.Int("line-spacing", f.lineSpacing);
    t.SetTextFormat(f);
}

void SetupText(const Ctx& ctx, const pugi::xml_node& n, GTextField& t) {
    const Attr a{ctx, n};
    // A field with a size keeps it; one without grows with its text.
    AutoSizeType as = a.Has("size") ? AutoSizeType::None : AutoSizeType::Both;
    a.Enum<AutoSizeType>("autosize",
                         {{"none", AutoSizeType::None},
                          {"both", AutoSizeType::Both},
                          {"height", AutoSizeType::Height},
                          {"shrink", AutoSizeType::Shrink}},
                         as);
    t.SetAutoSize(as);
    bool b;
    if (a.Bool("singleline", b)) t.SetSingleLine(b);
    if (a.Bool("ubb", b)) t.SetUBBEnabled(b);
    ApplyTextFormat(ctx, n, t);
    if (a.Has("text")) t.SetText(a.Str("text"));
}

// An absent or empty attribute gives null without a word, since a picture is optional here; a
// wrong or unknown one gives null with a warning.
std::shared_ptr<const PackageItem> ImageFor(const Ctx& ctx, const pugi::xml_node& n, const char* attr) {
    const char* url = Attr{ctx, n}.Str(attr);
    if (!*url) return nullptr;
    auto item = UIPackage::GetItemByURL(url);
    if (item && item->type != PackageItemType::Image) {
        ctx.Warn(n, std::string(url) + " is not an image");
        return nullptr;
    }
    if (!item) ctx.Warn(n, std::string("no image ") + url);
    return item;
}

// The elements that make a component, and so may begin a component file.
using MakeContainer = GObjectPtr (*)();
template <class T>
GObjectPtr Make() {
    return std::make_shared<T>();
}
// The tags here serve both as the root of a component file and, through Builders, as child
// elements, so a new container kind needs adding in this one place. Each made object must answer
// asCom, because callers dereference the result.
const std::unordered_map<std::string_view, MakeContainer>& Containers() {
    static const std::unordered_map<std::string_view, MakeContainer> table = {
        {"component", &Make<GComponent>}, {"button", &Make<GButton>}, {"progress", &Make<GProgressBar>},
        {"slider", &Make<GSlider>},       {"list", &Make<GList>},
    };
    return table;
}

GObjectPtr MakeByTag(std::string_view tag) {
    const auto it = Containers().find(tag);
    return it == Containers().end() ? nullptr : it->second();
}

GObjectPtr BuildChild(Ctx& ctx, const pugi::xml_node& n, GComponent& parent, Vec2 offset, GGroup* group);
void SetupContainer(Ctx& ctx, const pugi::xml_node& n, GComponent& com, Vec2 offset);

// Page values: "page:value;page:value" ("\;" is a ';' inside a value).
std::vector<std::pair<std::string, std::string>> PageValues(std::string_view s) {
    // For "up:10,20;down:10,24" this gives (up, "10,20") and (down, "10,24"). Empty entries, such
    // as after a trailing ';', are skipped.
    std::vector<std::pair<std::string, std::string>> out;
    std::string cur;
    auto flush = [&] {
        if (cur.empty()) return;
        const size_t colon = cur.find(':');
        if (colon == std::string::npos)
            out.emplace_back(cur, std::string());
        else
            out.emplace_back(cur.substr(0, colon), cur.substr(colon + 1));
        cur.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == ';') {
            cur += ';';
            ++i;
        } else if (s[i] == ';') {
            flush();
        } else {
            cur += s[i];
        }
    }
    flush();
    return out;
}

// A page name wins over a number. With pages "1,0" the text "0" gives index 1, since a page has
// that name; with pages "up,down" it gives index 0, and "5" stays negative.
int PageIndex(const Controller& c, const std::string& page) {
    int i = c.GetPageIndex(page);
    if (i < 0 && !page.empty() && page.find_first_not_of("0123456789") == std::string::npos) {
        const int k = std::atoi(page.c_str());
        if (k < c.pageCount()) i = k;
    }
    return i;
}

// Finds the controller, gathers page values into one gear per kind, and applies the gears at the
// end. A page that the controller lacks or a value that does not parse costs a warning and that
// one entry, not the gear.
void BindGear(const Ctx& ctx, const pugi::xml_node& n, GObject& obj) {
    const Attr a{ctx, n};
    const std::string name = a.Str("controller");
    Controller* c = nullptr;
    // The nearest enclosing component with a controller of that name wins; the object's own
    // controllers are tried only when none has it.
    for (auto it = ctx.scopes.rbegin(); it != ctx.scopes.rend() && !c; ++it)
        if (*it != &obj) c = (*it)->GetController(name);
    if (!c && obj.asCom()) c = obj.asCom()->GetController(name);
    if (!c) {
        ctx.Warn(n, "no controller \"" + name + "\" for the gear of \"" + obj.name() + "\"");
        return;
    }
    bool tween = false;
    a.Bool("tween", tween);
    EaseType ease = EaseType::QuadOut;
    if (a.Has("ease") && !ParseEase(a.Str("ease"), ease)) a.Bad("ease", "an ease name such as quadOut");
    float duration = 0.3f, delay = 0;
    a.Float("duration", duration);
    a.Float("delay", delay);

    std::vector<GearBase*> touched;
    // A kind of gear follows one controller only. A second gear element with the same controller
    // adds its pages to the gear, and its tween settings replace the earlier ones; with another
    // controller its values for that kind are dropped with a warning.
    auto gear = [&](GearType type) -> GearBase* {
        GearBase& g = obj.GetOrCreateGear(type);
        if (g.controller() && g.controller() != c) {
            ctx.Warn(n, "\"" + obj.name() + "\" already has this kind of gear on controller \"" +
                            g.controller()->name() + "\"");
            return nullptr;
        }
        g.SetController(c);
        g.tween = tween;
        g.ease = ease;
        g.duration = duration;
        g.delay = delay;
        // The look gear is asked for once per field, so without this test it could be applied up
        // to four times.
        if (std::find(touched.begin(), touched.end(), &g) == touched.end()) touched.push_back(&g);
        return &g;
    };
    auto page = [&](const std::string& p) {
        const int i = PageIndex(*c, p);
        if (i < 0) ctx.Warn(n, "controller \"" + name + "\" has no page \"" + p + "\"");
        return i;
    };

    if (a.Has("visible")) {
        if (auto* g = static_cast<GearDisplay*>(gear(GearType::Display))) {
            std::string_view s = a.Str("visible");
            while (!s.empty()) {
                const size_t comma = s.find(',');
                const std::string p(s.substr(0, comma));
                if (const int i = page(p); i >= 0) g->AddPage(i);
                if (comma == std::string_view::npos) break;
                s.remove_prefix(comma + 1);
            }
        }
    }
    const std::pair<const char*, GearType> valued[] = {{"xy", GearType::XY},
                                                       {"size", GearType::Size},
                                                       {"color", GearType::Color},
                                                       {"text", GearType::Text},
                                                       {"icon", GearType::Icon}};
    for (const auto& [attr, type] : valued) {
        if (!a.Has(attr)) continue;
        GearBase* g = gear(type);
        if (!g) continue;
        for (const auto& [p, v] : PageValues(a.Str(attr))) {
            const int i = page(p);
            if (i >= 0 && !g->SetPageValue(i, v))
                ctx.Warn(n, std::string(attr) + " value \"" + v + "\" for page \"" + p + "\" does not parse");
        }
    }
    // These four share one gear, each filling its own field of a page, so one element may set
    // alpha on some pages and rotation on others.
    for (const char* field : {"alpha", "rotation", "grayed", "touchable"}) {
        if (!a.Has(field)) continue;
        auto* g = static_cast<GearLook*>(gear(GearType::Look));
        if (!g) continue;
        for (const auto& [p, v] : PageValues(a.Str(field))) {
            const int i = page(p);
            if (i >= 0 && !g->SetLookField(i, field, v))
                ctx.Warn(n,
                         std::string(field) + " value \"" + v + "\" for page \"" + p + "\" does not parse");
        }
    }
    // Applied only now, when the pages have all their values, so no gear shows a half-filled page.
    for (GearBase* g : touched) {
        const bool t = g->tween;
        g->tween = false;  // the first page shows at once
        g->Apply();
        g->tween = t;
    }
}

void BuildController(const Ctx& ctx, const pugi::xml_node& n, GComponent& com) {
    const Attr a{ctx, n};
    std::vector<std::string> pages;
    std::string_view s = a.Str("pages");
    // "up,down," gives two pages, as nothing is left after the last comma, but "up,,down" gives
    // three with an unnamed one between.
    while (!s.empty()) {
        const size_t comma = s.find(',');
        pages.emplace_back(s.substr(0, comma));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    if (pages.empty()) ctx.Warn(n, "controller \"" + std::string(a.Str("name")) + "\" has no pages");
    Controller& c = com.AddController(a.Str("name"), std::move(pages));
    if (const char* sel = a.Str("selected"); *sel) {
        const int i = PageIndex(c, sel);
        if (i < 0)
            ctx.Warn(n, "controller \"" + c.name() + "\" has no page \"" + sel + "\"");
        else
            c.SetSelectedIndex(i);
    }
    auto split = [](std::string_view v) {
        std::vector<std::string> out;
        while (!v.empty()) {
            const size_t comma = v.find(',');
            out.emplace_back(v.substr(0, comma));
            if (comma == std::string_view::npos) break;
            v.remove_prefix(comma + 1);
        }
        return out;
    };
    for (const pugi::xml_node& act : n.children()) {
        if (act.type() != pugi::node_element) continue;
        if (std::string_view(act.name()) != "action") {
            ctx.Warn(act, "unknown element <" + std::string(act.name()) + "> in <controller>");
            continue;
        }
        const Attr aa{ctx, act};
        // The transition is passed by name because the component's transitions are built after its
        // controllers.
        c.AddPlayAction(split(aa.Str("from")), split(aa.Str("to")), aa.Str("play"));
    }
}

void BuildTransition(const Ctx& ctx, const pugi::xml_node& n, GComponent& com) {
    const Attr ta{ctx, n};
    Transition& t = com.AddTransition(ta.Str("name"));
    bool autoPlay = false;
    ta.Bool("auto-play", autoPlay);
    int times = 1;
    ta.Int("times", times);
    float delay = 0;
    ta.Float("delay", delay);
    t.SetAutoPlay(autoPlay, times, delay);
    for (const pugi::xml_node& in : n.children()) {
        if (in.type() != pugi::node_element) continue;
        if (std::string_view(in.name()) != "item") {
            ctx.Warn(in, "unknown element <" + std::string(in.name()) + "> in <transition>");
            continue;
        }
        const Attr a{ctx, in};
        TransitionItem it;
        if (!a.Enum<TransitionItemType>("type",
                                        {{"xy", TransitionItemType::XY},
                                         {"size", TransitionItemType::Size},
                                         {"scale", TransitionItemType::Scale},
                                         {"alpha", TransitionItemType::Alpha},
                                         {"rotation", TransitionItemType::Rotation},
                                         {"color", TransitionItemType::Color},
                                         {"visible", TransitionItemType::Visible},
                                         {"pivot", TransitionItemType::Pivot},
                                         {"sound", TransitionItemType::Sound},
                                         {"shake", TransitionItemType::Shake},
                                         {"transition", TransitionItemType::Transition}},
                                        it.type)) {
            if (!a.Has("type")) ctx.Warn(in, "transition item without a type");
            continue;
        }
        it.target = a.Str("target");
        // The children are built by now, so targets can be checked here. A target not found is
        // only a warning: the item is kept, and Transition looks for the child again when it
        // plays.
        if (!it.target.empty() && !com.GetChildByPath(it.target))
            ctx.Warn(in, "transition \"" + t.name() + "\": no child \"" + it.target + "\"");
        // Both names set the start time; when both are given, "time" wins because it is read last.
        a.Float("delay", it.time);
        a.Float("time", it.time);
        a.Float("duration", it.duration);
        if (a.Has("ease") && !ParseEase(a.Str("ease"), it.ease))
            a.Bad("ease", "an ease name such as quadOut");
        it.label = a.Str("label");
        // How many numbers "from" and "to" hold: 2 for a pair, 1 for a single value, -1 for a
        // colour, and 0 for types that have neither and read their own attributes.
        int dims = 0;
        switch (it.type) {
            case TransitionItemType::XY:
            case TransitionItemType::Size:
            case TransitionItemType::Scale:
            case TransitionItemType::Pivot:
                dims = 2;
                break;
            case TransitionItemType::Alpha:
            case TransitionItemType::Rotation:
                dims = 1;
                break;
            case TransitionItemType::Color:
                dims = -1;
                break;
            case TransitionItemType::Visible: {
                bool v = true;
                // "value" is preferred, "to" is tried when it is absent or unreadable, and with
                // neither the item shows its target.
                if (!a.Bool("value", v)) a.Bool("to", v);
                it.visible = v;
                break;
            }
            case TransitionItemType::Sound:
                it.sound = a.Str("sound");
                a.Float("volume", it.volume);
                break;
            case TransitionItemType::Shake:
                a.Float("amplitude", it.amplitude);
                break;
            case TransitionItemType::Transition:
                it.transition = a.Str("transition");
                a.Int("times", it.times);
                break;
        }
        auto read = [&](const char* name, std::array<float, 4>& out) {
            if (!a.Has(name)) return false;
            if (dims == -1) {
                Color c;
                if (!a.Colour(name, c)) return false;
                out = {float(c.r), float(c.g), float(c.b), float(c.a)};
                return true;
            }
            if (!ParseFloats(a.Str(name), out.data(), dims)) {
                a.Bad(name, dims == 1 ? "a number" : "two numbers \"x,y\"");
                return false;
            }
            return true;
        };
        if (dims != 0) {
            std::array<float, 4> v{};
            if (read("from", v)) it.from = v;
            // With "from" alone the item holds that value for its duration: from 0 gives to 0 as
            // well. With neither there is nothing to move to and the item is skipped. A "to" that
            // does not parse counts as missing.
            if (!read("to", it.to)) {
                if (!it.from) {
                    ctx.Warn(in, "transition item without a \"to\" value");
                    continue;
                }
                it.to = *it.from;
            }
        }
        t.AddItem(std::move(it));
    }
}

void AddSkin(const Ctx& ctx, const pugi::xml_node& n, GComponent& com) {
    auto item = ImageFor(ctx, n, "skin");
    if (!item) return;
    auto img = std::make_shared<GImage>();
    img->SetName("skin");
    img->SetItem(item);
    // A sized component stretches the picture over itself; one without a size takes the picture's,
    // so a 200x80 skin makes it 200x80.
    img->SetSize(com.size().x > 0 ? com.size() : item->size);
    if (com.size() == Vec2{}) com.SetSize(item->size);
    img->SetRelations(kRelationWidth | kRelationHeight);
    img->SetTouchable(false);
    // Index 0 puts the skin at the bottom; SetupContainer calls this before the children are
    // built, so they are added over it.
    com.AddChildAt(img, 0);
}

// Widget settings that come after the children (titles, values, list items).
void ApplyWidget(Ctx& ctx, const pugi::xml_node& n, GComponent& com) {
    // Runs once for a component's own element and again for the element that places an instance,
    // so a setting is touched only when its attribute is present and an instance changes just what
    // it names. ConstructFromChildren therefore has to bear being called a second time.
    const Attr a{ctx, n};
    bool b;
    if (a.Bool("opaque", b)) com.SetOpaque(b);
    if (a.Bool("clip", b)) com.SetClipping(b);
    if (a.Has("scroll")) {
        enum class S { None, V, H, Both } s = S::None;
        a.Enum<S>("scroll", {{"none", S::None}, {"vertical", S::V}, {"horizontal", S::H}, {"both", S::Both}},
                  s);
        if (s != S::None) com.EnableScrolling(s == S::V || s == S::Both, s == S::H || s == S::Both);
    }
    // After "scroll", which may be what creates the pane; without a pane the attribute has no
    // effect.
    if (a.Bool("bounce", b) && com.scrollPane()) com.scrollPane()->SetBounce(b);

    if (GButton* btn = com.asButton()) {
        if (a.Has("title") && !btn->GetChild("title")) {
            // A button without a title child gets a centred label.
            auto t = std::make_shared<GTextField>();
            t->SetName("title");
            t->SetAutoSize(AutoSizeType::Shrink);
            t->SetSize(btn->size());
            t->SetRelations(kRelationWidth | kRelationHeight);
            TextFormat f = t->textFormat();
            f.align = AlignH::Center;
            f.valign = AlignV::Middle;
            f.color = {255, 255, 255, 255};
            f.size = 32;
            f.bold = true;
            t->SetTextFormat(f);
            t->SetSingleLine(true);
            btn->AddChild(t);
        }
        if (a.Has("icon") && !btn->GetChild("icon")) {
            auto l = std::make_shared<GLoader>();
            l->SetName("icon");
            l->SetSize(btn->size());
            l->SetFill(LoaderFill::Scale);
            l->SetAlign(AlignH::Center, AlignV::Middle);
            l->SetRelations(kRelationWidth | kRelationHeight);
            l->SetTouchable(false);
            btn->AddChild(l);
        }
        // Comes after the missing title and icon were added, so that they are among the children
        // it looks through, and before the code below that uses titleObject().
        btn->ConstructFromChildren();
        // ApplyCommon has set this once already, before the children existed. Clearing both flags
        // first drops what that call left, and also any "grayed" or "touchable" given beside
        // "enabled".
        if (a.Bool("enabled", b)) {
            // Again, now that the button knows whether it has a "disabled" page.
            btn->SetGrayed(false);
            btn->SetTouchable(true);
            btn->SetEnabled(b);
        }
        if (GTextField* tf = btn->titleObject() ? btn->titleObject()->asTextField() : nullptr)
            ApplyTextFormat(ctx, n, *tf);
        ButtonMode mode = btn->mode();
        if (a.Enum<ButtonMode>(
                "mode",
                {{"common", ButtonMode::Common}, {"check", ButtonMode::Check}, {"radio", ButtonMode::Radio}},
                mode))
            btn->SetMode(mode);
        // The volume takes effect only together with "sound" on the same element.
        float vol = 1;
        a.Float("sound-volume", vol);
        if (a.Has("sound")) btn->SetSound(a.Str("sound"), vol);
        float k;
        if (a.Float("down-scale", k)) btn->SetDownScale(k);
        if (a.Bool("selected", b)) btn->SetSelected(b);
        if (a.Has("related-controller")) {
            Controller* c = nullptr;
            // SetupContainer still has an inline button on top of the stack, so it is passed over:
            // the controller meant is one of an enclosing component. The root button of a file has
            // no such component at this point, so it gets the warning.
            for (auto it = ctx.scopes.rbegin(); it != ctx.scopes.rend() && !c; ++it)
                if (*it != &com) c = (*it)->GetController(a.Str("related-controller"));
            if (!c)
                ctx.Warn(n,
                         std::string("no controller \"") + a.Str("related-controller") + "\" for the button");
            else
                btn->SetRelatedController(c, a.Str("related-page"));
        }
    }
    if (GProgressBar* bar = com.asProgress()) {
        bar->ConstructFromChildren();
        float v;
        // The range goes in before the value, so that the value is set against the range written
        // beside it; the slider below keeps the same order.
        if (a.Float("min", v)) bar->SetMin(v);
        if (a.Float("max", v)) bar->SetMax(v);
        ProgressTitleType tt = bar->titleType();
        if (ReadTitleType(a, tt)) bar->SetTitleType(tt);
        if (a.Has("bar-mode")) {
            bool scaled = false;
            a.Enum<bool>("bar-mode", {{"resize", false}, {"scale", true}}, scaled);
            bar->SetBarScaled(scaled);
        }
        if (a.Bool("reverse", b)) bar->SetReverse(b);
        if (a.Float("value", v)) bar->SetValue(v);
    }
    if (GSlider* s = com.asSlider()) {
        s->ConstructFromChildren();
        float v;
        if (a.Float("min", v)) s->SetMin(v);
        if (a.Float("max", v)) s->SetMax(v);
        ProgressTitleType tt = ProgressTitleType::Percent;
        if (ReadTitleType(a, tt)) s->SetTitleType(tt);
        if (a.Bool("whole-numbers", b)) s->SetWholeNumbers(b);
        if (a.Bool("change-on-click", b)) s->SetChangeOnClick(b);
        if (a.Float("value", v)) s->SetValue(v);
    }
    if (GList* list = com.asList()) {
        if (a.Has("item")) list->SetDefaultItem(a.Str("item"));
        ListLayout l = list->layout();
        if (a.Enum<ListLayout>("layout",
                               {{"column", ListLayout::SingleColumn},
                                {"row", ListLayout::SingleRow},
                                {"flow", ListLayout::FlowHorizontal}},
                               l))
            list->SetLayout(l);
        float g;
        if (a.Float("line-gap", g)) list->SetLineGap(g);
        if (a.Float("col-gap", g)) list->SetColumnGap(g);
        int i;
        if (a.Int("columns", i)) list->SetColumnCount(i);
        ListSelectionMode sel = list->selectionMode();
        if (a.Enum<ListSelectionMode>(
                "selection", {{"none", ListSelectionMode::None}, {"single", ListSelectionMode::Single}}, sel))
            list->SetSelectionMode(sel);
        // Before "items", so that the count reaches a list that is already virtual. "false" does
        // nothing; it does not turn a virtual list back.
        if (a.Bool("virtual", b) && b) list->SetVirtual();
        if (a.Int("items", i)) list->SetNumItems(i);
    }
    // Left to the end, when a button already has the title and icon children that were made for it
    // above.
    if (a.Has("title")) com.SetText(a.Str("title"));
    if (a.Has("icon")) com.SetIcon(a.Str("icon"));
}

void SetupContainer(Ctx& ctx, const pugi::xml_node& n, GComponent& com, Vec2 offset) {
    ApplyCommon(ctx, n, com, offset);
    // Set before ApplyWidget, whose "opaque" attribute can take it back.
    com.SetOpaque(true);
    if (!com.asList()) AddSkin(ctx, n, com);
    // Pushed for the time its children, transitions and settings are built, so their controller
    // lookups start here. No step in between returns early, which keeps push and pop paired.
    ctx.scopes.push_back(&com);
    // Controllers first, so that the children's gears find them.
    for (const pugi::xml_node& c : n.children("controller")) BuildController(ctx, c, com);
    for (const pugi::xml_node& c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        const std::string_view tag = c.name();
        if (tag == "controller" || tag == "transition" || tag == "gear") continue;
        BuildChild(ctx, c, com, {}, nullptr);
    }
    // Transitions name children as their targets, so they wait until the children exist.
    for (const pugi::xml_node& c : n.children("transition")) BuildTransition(ctx, c, com);
    ApplyWidget(ctx, n, com);
    ctx.scopes.pop_back();
}

// One builder per element: it makes the object, and the caller adds it to the parent (unless the
// builder did), puts it in its group and binds its gears.
using Builder = GObjectPtr (*)(Ctx&, const pugi::xml_node&, GComponent& parent, Vec2 offset);

GObjectPtr BuildGraph(Ctx& ctx, const pugi::xml_node& n, GComponent&, Vec2 offset) {
    const Attr a{ctx, n};
    auto g = std::make_shared<GGraph>();
    ApplyCommon(ctx, n, *g, offset);
    Color fill{255, 255, 255, 255};
    const bool filled = a.Colour("fill", fill);
    // Without "fill" the graph is empty, with it a rectangle, and with a radius too a rounded one;
    // an explicit "shape" overrides all three. A shape asked for without a fill is white, the
    // colour's starting value.
    GraphShape shape = filled ? GraphShape::Rect : GraphShape::Empty;
    float r = 0;
    if (a.Float("radius", r) && filled) shape = GraphShape::RoundRect;
    a.Enum<GraphShape>("shape",
                       {{"empty", GraphShape::Empty},
                        {"rect", GraphShape::Rect},
                        {"roundrect", GraphShape::RoundRect},
                        {"ellipse", GraphShape::Ellipse}},
                       shape);
    g->SetShape(shape);
    g->SetColor(fill);
    g->SetCornerRadius(r);
    return g;
}

GObjectPtr BuildImage(Ctx& ctx, const pugi::xml_node& n, GComponent&, Vec2 offset) {
    const Attr a{ctx, n};
    auto img = std::make_shared<GImage>();
    // The picture comes first, so that a "size" on the element is applied after the picture's own.
    // When there is no picture the object is still made, so its name and gears remain usable.
    if (auto item = ImageFor(ctx, n, "src")) {
        img->SetItem(item);
        img->SetSourceSize(item->size);
    }
    ApplyCommon(ctx, n, *img, offset);
    Color c;
    if (a.Colour("color", c)) img->SetColor(c);
    FlipType f = FlipType::None;
    if (a.Enum<FlipType>("flip",
                         {{"none", FlipType::None},
                          {"h", FlipType::Horizontal},
                          {"v", FlipType::Vertical},
                          {"both", FlipType::Both}},
                         f))
        img->SetFlip(f);
    return img;
}

GObjectPtr BuildLoader(Ctx& ctx, const pugi::xml_node& n, GComponent&, Vec2 offset) {
    const Attr a{ctx, n};
    auto l = std::make_shared<GLoader>();
    ApplyCommon(ctx, n, *l, offset);
    LoaderFill fill = LoaderFill::None;
    a.Enum<LoaderFill>("fill",
                       {{"none", LoaderFill::None},
                        {"scale", LoaderFill::Scale},
                        {"height", LoaderFill::ScaleMatchHeight},
                        {"width", LoaderFill::ScaleMatchWidth},
                        {"free", LoaderFill::ScaleFree},
                        {"noborder", LoaderFill::ScaleNoBorder}},
                       fill);
    l->SetFill(fill);
    AlignH h = AlignH::Left;
    AlignV v = AlignV::Top;
    a.Enum<AlignH>("align", {{"left", AlignH::Left}, {"center", AlignH::Center}, {"right", AlignH::Right}},
                   h);
    a.Enum<AlignV>("valign", {{"top", AlignV::Top}, {"middle", AlignV::Middle}, {"bottom", AlignV::Bottom}},
                   v);
    l->SetAlign(h, v);
    bool b;
    if (a.Bool("shrink-only", b)) l->SetShrinkOnly(b);
    if (a.Bool("autosize", b)) l->SetAutoSize(b);
    Color c;
    if (a.Colour("color", c)) l->SetColor(c);
    if (a.Has("url")) l->SetURL(a.Str("url"));
    return l;
}

template <class T>
GObjectPtr BuildText(Ctx& ctx, const pugi::xml_node& n, GComponent&, Vec2 offset) {
    auto t = std::make_shared<T>();
    ApplyCommon(ctx, n, *t, offset);
    SetupText(ctx, n, *t);
    return t;
}

// A group's members are children of the component; the group only moves and hides them.
GObjectPtr BuildGroup(Ctx& ctx, const pugi::xml_node& n, GComponent& parent, Vec2 offset) {
    const Attr a{ctx, n};
    auto g = std::make_shared<GGroup>();
    ApplyCommon(ctx, n, *g, offset);
    // Added here, before its members are built, so it enters the parent ahead of them; BuildChild
    // sees that it has a parent and does not add it again.
    parent.AddChild(g);
    for (const pugi::xml_node& c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        if (std::string_view(c.name()) == "gear") continue;
        // Members get the group's position as their offset because they live in the parent's
        // coordinates. Offsets add up through nested groups: an inner group at 5,5 in one at
        // 100,50 stands at 105,55, and its members count from there.
        BuildChild(ctx, c, parent, g->xy(), g.get());
    }
    // The size becomes the box round the members: one at 110,70 of 40x20 and one at 160,60 of
    // 30x30 span 110..190 by 60..90, so 80x30. The group is not moved to the corner of that box
    // here, and a group without members keeps its size.
    if (!a.Has("size")) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (GObject* m : g->members()) {
            if (!any)
                x0 = m->x(), y0 = m->y(), x1 = m->x() + m->width(), y1 = m->y() + m->height(), any = true;
            x0 = std::min(x0, m->x()), y0 = std::min(y0, m->y());
            x1 = std::max(x1, m->x() + m->width()), y1 = std::max(y1, m->y() + m->height());
        }
        if (any) g->SetSize(x1 - x0, y1 - y0);
    }
    return g;
}

// A component of any kind: inline children, or an instance of another component file (`src`).
GObjectPtr BuildContainer(Ctx& ctx, const pugi::xml_node& n, GComponent& parent, Vec2 offset) {
    const Attr a{ctx, n};
    const std::string_view tag = n.name();
    if (!a.Has("src")) {
        // Not null here: Builders sends only the tags of Containers to this function, and
        // MakeByTag uses the same table.
        GObjectPtr made = MakeByTag(tag);
        GComponent& com = *made->asCom();
        SetupContainer(ctx, n, com, offset);
        com.SetSourceSize(com.size());
        return made;
    }
    auto item = UIPackage::GetItemByURL(a.Str("src"));
    if (!item || item->type != PackageItemType::Component) {
        ctx.Warn(n, std::string("no component ") + a.Str("src") + (item ? " (it is an image)" : ""));
        return nullptr;
    }
    // This is what ends a component that contains itself, directly or through others. The cut
    // instance is left out and the rest of the window is built.
    if (ctx.depth + 1 > kMaxDepth) {
        if (!g_loopReported)
            ctx.Error(n, "components nest deeper than " + std::to_string(kMaxDepth) + " (a loop?)");
        g_loopReported = true;
        return nullptr;
    }
    if (item->broken || !item->doc) {
        ctx.Warn(n, std::string(a.Str("src")) + " did not load");
        return nullptr;
    }
    GObjectPtr obj = BuildComponent(*item, ctx.depth + 1);
    if (!obj) return nullptr;
    // The plain component tag accepts any kind of file. A more specific tag that does not match
    // the file's root is only warned about, and the object stays what the file says.
    if (tag != "component" && std::string_view(item->doc->document_element().name()) != tag)
        ctx.Warn(n, std::string(a.Str("src")) + " is a <" + item->doc->document_element().name() +
                        ">, not a <" + std::string(tag) + ">");
    ApplyCommon(ctx, n, *obj, offset);
    if (GComponent* com = obj->asCom()) {
        ctx.scopes.push_back(&parent);
        ApplyWidget(ctx, n, *com);
        ctx.scopes.pop_back();
    }
    for (const pugi::xml_node& c : n.children())
        if (c.type() == pugi::node_element && std::string_view(c.name()) != "gear")
            ctx.Warn(c, "<" + std::string(c.name()) + "> inside a component instance is ignored");
    return obj;
}

const std::unordered_map<std::string_view, Builder>& Builders() {
    static const std::unordered_map<std::string_view, Builder> table = [] {
        std::unordered_map<std::string_view, Builder> t = {
            {"graph", &BuildGraph},
            {"image", &BuildImage},
            {"loader", &BuildLoader},
            {"text", &BuildText<GTextField>},
            {"richtext", &BuildText<GRichTextField>},
            {"group", &BuildGroup},
        };
        for (const auto& [tag, make] : Containers()) t.emplace(tag, &BuildContainer);
        return t;
    }();
    return table;
}

GObjectPtr BuildChild(Ctx& ctx, const pugi::xml_node& n, GComponent& parent, Vec2 offset, GGroup* group) {
    // Counted before the element is looked at, so unknown ones count too. The counter runs on
    // across nested files and past the limit: element 20001 logs the error, 20002 and later ones
    // are dropped silently.
    if (++g_built > kMaxObjects) {
        if (g_built == kMaxObjects + 1)
            ctx.Error(n, "the component makes more than " + std::to_string(kMaxObjects) +
                             " objects; the rest is left out");
        return nullptr;
    }
    const auto it = Builders().find(n.name());
    if (it == Builders().end()) {
        ctx.Warn(n, "unknown element <" + std::string(n.name()) + ">");
        return nullptr;
    }
    GObjectPtr obj = it->second(ctx, n, parent, offset);
    if (!obj) return nullptr;
    if (!obj->parent()) parent.AddChild(obj);
    if (group) obj->SetGroup(group);
    // Binding applies a gear at once, so this waits until the object has its attributes, parent
    // and group; the values of the current page then win over the plain attributes.
    for (const pugi::xml_node& gn : n.children("gear")) BindGear(ctx, gn, *obj);
    return obj;
}

}  // namespace

GObjectPtr BuildComponent(const PackageItem& item, int depth) {
    // Only the outermost build resets the counters; instances inside it add to the same total.
    if (depth == 0) {
        g_built = 0;
        g_loopReported = false;
    }
    // The caller must have made sure that the document loaded; BuildContainer does so for
    // instances.
    const pugi::xml_node root = item.doc->document_element();
    XmlKeys keys(*item.unknownKeys, item.file, *item.source);
    Ctx ctx{item, depth, keys, {}};
    const std::string_view tag = root.name();
    GObjectPtr obj = MakeByTag(tag);
    if (!obj) {
        ctx.Error(
            root,
            "a component file begins with <component>, <button>, <progress>, <slider> or <list>, not <" +
                std::string(tag) + ">");
        return nullptr;
    }
    GComponent& com = *obj->asCom();
    SetupContainer(ctx, root, com, {});
    // The file's own name is the item's; xy belongs to the instance.
    com.SetName(item.name);
    // Taken before BuildContainer applies the instance's own size, so it keeps the size the file
    // gives.
    com.SetSourceSize(com.size());
    // Last of all, because an attribute counts as known once a reader has asked for it, and before
    // this point some had not been asked for.
    keys.Report(root);
    return obj;
}

}  // namespace pebblix::toolkit::detail
