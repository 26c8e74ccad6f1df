/*
 * Runs the settings window: OnCreate wires the sliders, buttons and language list, and
 * RefreshTexts writes the texts in the current language. Volumes go through Percent into MyData,
 * which then applies them. The openLge_ controller switches between the main page and the language
 * list, and the ribbon title depends on it, so each page change here is followed by RefreshTexts.
 * SelectLanguage stores the new code before it sends ChangeLge, so that whoever answers the
 * message reads the new language.
 */
#include "meta/SettingWnd.h"

#include "blocks/ElsUnitUI.h"
#include "core/AppParam.h"
#include "core/Msg.h"
#include "data/LgeLib.h"
#include "data/MutilLge.h"
#include "data/MyData.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/SDKUtils.h"
#include "toolkit/Controller.h"
#include "toolkit/GButton.h"
#include "toolkit/GComponent.h"
#include "toolkit/GList.h"
#include "toolkit/GSlider.h"
#include "ui/LocalizedText.h"

namespace pebblix {

using toolkit::GObject;

namespace {

// Only these exact lower-case prefixes pass, so an empty string or a "mailto:" address is refused.
bool IsWebAddress(const std::string& url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

// Truncates toward zero and then clamps: 99.9 becomes 99, -0.5 becomes 0 and 140 becomes 100. The
// cast comes before the clamp, so the value must fit an int.
int Percent(double value) {
    const int v = static_cast<int>(value);
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

}  // namespace

std::string SettingWnd::FlagOf(std::string_view code) {
    return "ui://Game/" + std::string(lge_string[LgeLib::LgeIndex[code]]);
}

void SettingWnd::OnSound(double value) {
    // SetSound takes no argument, so the new volume has to be stored before the call.
    MyData::Sound_ = Percent(value);
    MyData::SetSound();
}

void SettingWnd::OnMusic(double value) {
    MyData::Music_ = Percent(value);
    MyData::SetMusic();
}

std::string SettingWnd::EmailBody() {
    return "\n\n\n\n\n---------------------------------------------------\n" + ProductName + "\n" +
           std::string(LgeLib::email.Current());
}

void SettingWnd::OnEmail() {
    ISDKUtils* sdk = SDKUtils::inst();
    if (!sdk || FeedbackEmail.empty()) {
        engine::Log::Warn("settings: no feedback address or native bridge; no mail");
        return;
    }
    sdk->SendEmail(FeedbackEmail, std::string(LgeLib::feedback.Current()), EmailBody(),
                   std::string(LgeLib::EmailError.Current()));
}

void SettingWnd::OnPrivacy() {
    if (!IsWebAddress(PrivacyUrl)) {
        engine::Log::Warn("settings: privacy page \"" + PrivacyUrl + "\" is not a web address; not opened");
        return;
    }
    // The address has passed the check by now; without a running app the call does nothing.
    if (engine::App::HasCurrent()) engine::App::Current().platform().OpenUrl(PrivacyUrl);
}

void SettingWnd::OnCreate() {
    auto* w = Wnd();
    openLge_ = w->GetController("openLge");
    auto find = [w](const char* path) { return w->GetChildByPath(path); };
    // Takes plain function pointers, which works because the volume handlers are static. The
    // maximum is set before the value, so the stored percent lands on a 0 to 100 scale, and the
    // listener is added last, so setting the start value does not store it again. A missing slider
    // gives null and the window goes on without it.
    auto bind = [](GObject* o, void (*store)(double), int value) -> toolkit::GSlider* {
        toolkit::GSlider* s = o ? o->asSlider() : nullptr;
        if (!s) return nullptr;
        s->SetMax(100);
        s->SetValue(value);
        s->onChanged.Add([s, store] { store(s->value()); });
        return s;
    };
    sound_ = bind(find("dipanel.setPanel.SoundBtn"), &OnSound, MyData::Sound_);
    music_ = bind(find("dipanel.setPanel.MusicBtn"), &OnMusic, MyData::Music_);

    lgeBtn_ = find("dipanel.setPanel.lgeBtn");
    if (lgeBtn_) lgeBtn_->onClick.Add([this] { OpenLanguage(); });
    if (GObject* c = find("dipanel.lgePanel.closeLanguage")) c->onClick.Add([this] { CloseLanguage(); });

    symbolBtn_ = find("dipanel.setPanel.symbolBtn");
    if (toolkit::GButton* b = symbolBtn_ ? symbolBtn_->asButton() : nullptr) {
        // The stored choice is applied before the listener is added, so that opening the window
        // does not write it back.
        b->SetSelected(ElsUnitUI::SymbolsOn());
        b->onChanged.Add([b] { ElsUnitUI::SetSymbolsOn(b->selected()); });
    }

    // A button that would lead nowhere is not shown.
    ysqBtn_ = find("dipanel.setPanel.ysqBtn");
    if (ysqBtn_) {
        ysqBtn_->SetVisible(!PrivacyUrl.empty());
        ysqBtn_->onClick.Add([] { OnPrivacy(); });
    }
    emailBtn_ = find("dipanel.setPanel.emailBtn");
    if (emailBtn_) {
        emailBtn_->SetVisible(!FeedbackEmail.empty());
        emailBtn_->onClick.Add([] { OnEmail(); });
    }

    if (GObject* l = find("dipanel.lgePanel.list")) list_ = l->asList();
    if (list_) {
        // The renderer must be in place before SetNumItems asks for the items. It uses onClick.Set
        // rather than Add, because an item can be rendered again and would otherwise collect one
        // handler for each pass.
        list_->SetItemRenderer([this](int i, GObject* item) {
            const std::string_view code = Lge[static_cast<size_t>(i)];
            item->SetIcon(FlagOf(code));
            item->SetText(std::string(LgeLib::Lge[code]));
            item->onClick.Set([this, i] { SelectLanguage(i); });
        });
        list_->SetNumItems(static_cast<int>(Lge.size()));
        list_->SetSelectedIndex(LanguageIndexOf(AppParam::Lge()));
    }
    RefreshTexts();
}

void SettingWnd::RefreshTexts() {
    auto* w = Wnd();
    if (!w) return;
    // Without the controller the window counts as being on its main page.
    const bool list = openLge_ && openLge_->selectedIndex() == kListPage;
    SetMText(w->GetChildByPath("dipanel.ribbon"), list ? "LABEL_LANGUAGE" : "LABEL_SETTINGS");
    if (symbolBtn_) SetMText(symbolBtn_, "LABEL_COLOR_SYMBOLS");
    if (ysqBtn_) SetMText(ysqBtn_, "LABEL_PRIVACY_POLICY");
    if (emailBtn_) emailBtn_->SetText(std::string(LgeLib::feedback.Current()));
    SetMText(w->GetChildByPath("dipanel.lgePanel.closeLanguage"), "LABEL_OK");
    const std::string code = AppParam::Lge();
    if (lgeBtn_) {
        lgeBtn_->SetText(std::string(LgeLib::Lge[code]));
        lgeBtn_->SetIcon(FlagOf(code));
    }
}

void SettingWnd::Show() {
    RefreshTexts();
    UIBaseWindow::Show();
}

void SettingWnd::ChangeLge() {
    RefreshTexts();
}

void SettingWnd::OpenLanguage() {
    if (openLge_) openLge_->SetSelectedIndex(kListPage);
    RefreshTexts();
}

void SettingWnd::CloseLanguage() {
    if (openLge_) openLge_->SetSelectedIndex(kMainPage);
    RefreshTexts();
}

void SettingWnd::SelectLanguage(int i) {
    // An index outside the list is ignored before anything is stored or sent.
    if (i < 0 || i >= static_cast<int>(Lge.size())) return;
    const std::string code(Lge[static_cast<size_t>(i)]);
    if (list_) list_->SetSelectedIndex(i);
    if (ISDKUtils* sdk = SDKUtils::inst()) sdk->SetLanguage(code);
    AppParam::SetLge(code);
    // The main window and this one (and whatever else is open) re-apply their texts.
    Msg::Send(MsgID::ChangeLge);
    // This window's own texts are written directly as well, without relying on the message to
    // reach it.
    RefreshTexts();
}

}  // namespace pebblix
