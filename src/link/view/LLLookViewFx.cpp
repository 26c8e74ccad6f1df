/*
 * Runs a pooled hammer's strike: it grows at the start point, flies to the target, plays "show"
 * and then returns to the pool. SetValue creates the object on first use or after its disposal and
 * otherwise reuses it. The stages are chained through completion callbacks, so the hammer goes
 * back after the last one. Reset ends whatever is still running and parks the object.
 */
#include "link/view/LLLookViewFx.h"

#include "toolkit/GComponent.h"
#include "toolkit/GTween.h"
#include "toolkit/Transition.h"
#include "toolkit/UIPackage.h"
#include "ui/UIRoot.h"

namespace pebblix {

using toolkit::GTween;

Cuizi::~Cuizi() {
    GTween::Kill(static_cast<const void*>(this));
}

void Cuizi::SetValue(engine::Vec2 pos, engine::Vec2 startpos) {
    toolkit::GComponent* parent = UIRoot::inst() ? UIRoot::inst()->Root() : nullptr;
    if (!com || com->isDisposed()) {
        com = toolkit::UIPackage::CreateObject("Game", "ChuiZi");
        if (com) {
            com->SetTouchable(false);
            com->SetPivot(0.5f, 0.5f, true);
        }
    }
    // With no hammer or no root to put it on, the chain below cannot run, so the instance goes
    // back here.
    if (!com || !parent) {
        PoolsMgr::Reset(this);
        return;
    }
    parent->AddChild(com);  // on top
    com->SetVisible(true);
    com->SetXY(startpos);
    com->SetScale(0, 0);
    GTween::Kill(com.get());
    toolkit::GObject* c = com.get();
    com->TweenScale({1, 1}, kGrow).SetEase(toolkit::EaseType::BackOut).OnComplete([this, c, pos] {
        c->TweenMove(pos, kFlight).SetEase(toolkit::EaseType::QuadIn).OnComplete([this, c] {
            toolkit::Transition* show = c->asCom() ? c->asCom()->GetTransition("show") : nullptr;
            if (!show) {
                PoolsMgr::Reset(this);
                return;
            }
            show->Play([this] { PoolsMgr::Reset(this); });
        });
    });
}

void Cuizi::Reset() {
    // com is null when SetValue could not create the object.
    if (!com) return;
    GTween::Kill(com.get());
    if (toolkit::GComponent* c = com->asCom())
        if (toolkit::Transition* show = c->GetTransition("show")) show->Stop(true, false);
    com->SetXY(90000, 90000);
    com->SetScale(1, 1);
}

void Cuizi::Dispose() {
    if (com) com->Dispose();
    com.reset();
}

}  // namespace pebblix
