#include "ui/SaveNotice.h"

#include "data/LgeLib.h"
#include "data/PrefsCacheMgr.h"
#include "engine/store.h"
#include "toolkit/GComponent.h"
#include "toolkit/GGraph.h"
#include "toolkit/GRoot.h"
#include "toolkit/GTextField.h"

namespace pebblix {

namespace {

constexpr LgeText kCannotSave{
    .English = "Progress cannot be saved right now: the storage is full or not available.",
    .ChineseSimplified = "暂时无法保存进度：存储空间已满或不可用。",
    .ChineseTraditional = "暫時無法儲存進度：儲存空間已滿或無法使用。",
    .Russian = "Сейчас прогресс не сохраняется: память заполнена или недоступна.",
    .French = "La progression ne peut pas être enregistrée : le stockage est plein ou indisponible.",
    .Spanish = "Ahora no se puede guardar el progreso: el almacenamiento está lleno o no disponible.",
    .Japanese = "現在、進行状況を保存できません。ストレージがいっぱいか、利用できません。",
    .Arabic = "لا يمكن حفظ التقدم الآن: مساحة التخزين ممتلئة أو غير متاحة.",
    .Korean = "지금은 진행 상황을 저장할 수 없습니다. 저장 공간이 가득 찼거나 사용할 수 없습니다.",
    .Portuguese = "Não é possível salvar o progresso agora: o armazenamento está cheio ou indisponível.",
};

constexpr float kHeight = 72, kMargin = 12;

}  // namespace

SaveNotice::~SaveNotice() {
    if (strip_ && !strip_->isDisposed()) strip_->Dispose();
}

bool SaveNotice::shown() const {
    return strip_ && shown_ && strip_->visible();
}

void SaveNotice::Build() {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return;
    strip_ = std::make_shared<toolkit::GComponent>();
    strip_->SetName("SaveNotice");
    strip_->SetTouchable(false);
    strip_->SetSortingOrder(kSorting);
    auto bg = std::make_shared<toolkit::GGraph>();
    bg->SetName("bg");
    strip_->AddChild(bg);
    auto text = std::make_shared<toolkit::GTextField>();
    text->SetName("text");
    toolkit::TextFormat fmt;
    fmt.size = 22;
    fmt.color = {255, 255, 255, 255};
    fmt.align = toolkit::AlignH::Center;
    fmt.valign = toolkit::AlignV::Middle;
    text->SetTextFormat(fmt);
    text->SetAutoSize(toolkit::AutoSizeType::Shrink);
    strip_->AddChild(text);
    root->AddChild(strip_);
}

void SaveNotice::Update() {
    auto* store = PrefsCacheMgr::Store();
    const bool failing = store && store->failing();
    if (failing == shown_) return;
    shown_ = failing;
    if (!strip_ && failing) Build();
    if (!strip_) return;
    strip_->SetVisible(failing);
    if (!failing) return;
    // Laid out when shown: the language or the screen may have changed since.
    const toolkit::Rect design = toolkit::GRoot::inst()->designRect();
    const float w = design.w - 2 * kMargin;
    strip_->SetXY(design.x + kMargin, design.y + kMargin);
    strip_->SetSize(w, kHeight);
    if (auto* bg = strip_->GetChild("bg")) {
        if (auto* g = bg->asGraph()) g->DrawRoundRect(w, kHeight, {150, 30, 30, 230}, 14);
    }
    if (auto* t = strip_->GetChild("text")) {
        t->SetXY(12, 4);
        t->SetSize(w - 24, kHeight - 8);
        t->SetText(std::string(kCannotSave.Current()));
    }
}

}  // namespace pebblix
