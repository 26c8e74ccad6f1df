/*
 * Builds a running headless game for the effect tests and counts the sounds it asks for. FxGame
 * first runs the game for half a second, by which time its UI root and effect layer have to exist,
 * then adds the two UI packages. Tests move time on with Frames and Run and look at the result
 * through the accessors. A SoundCounter hears the play-sound message from its construction on.
 */
#pragma once
// The real game, headless, with its UI root and the packages the effects use.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/MainScript.h"
#include "core/MessagerBase.h"
#include "core/Msg.h"
#include "harness/GameHarness.h"
#include "toolkit/GRoot.h"
#include "toolkit/UIPackage.h"
#include "ui/BeizerMgr.h"
#include "ui/EffectLayer.h"

namespace pebblix::test {

// Counts the sounds asked for by message, by name.
class SoundCounter final : public MessagerBase {
  public:
    SoundCounter() {
        Bind(MsgID::PlayClipSound, [this](IMsg* m) -> IMsgRst* {
            // A message with another payload type is answered with 1 as well, but adds no count.
            if (auto* s = dynamic_cast<MsgString*>(m)) ++counts[s->Value_];
            return MsgRstInt::Get(1);
        });
    }
    int operator[](const std::string& name) const {
        auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
    std::map<std::string, int> counts;
};

class FxGame {
  public:
    explicit FxGame(GameOptions options = {}) : h_(std::move(options)) {
        h_.Run(0.5);
        EXPECT_NE(toolkit::GRoot::inst(), nullptr) << "the game makes its UI root";
        EXPECT_NE(EffectLayer::inst(), nullptr) << "the game makes its effect layer";
        toolkit::UIPackage::AddPackage("UI/Game");
        toolkit::UIPackage::AddPackage("UI/UtilsPkg");
    }

    GameHarness& h() { return h_; }
    engine::App& app() { return h_.app(); }
    toolkit::GRoot& root() { return *toolkit::GRoot::inst(); }
    EffectLayer& layer() { return *EffectLayer::inst(); }
    void Frames(int n) { h_.Frames(n); }
    void Run(double seconds) { h_.Run(seconds); }

    static BeizerMgr* Beizers() {
        // Each link is tested before the next is followed, so a missing one gives null.
        if (!MainScript::inst() || !MainScript::inst()->Root_ || !MainScript::inst()->Root_->MgrCtrl_)
            return nullptr;
        return MainScript::inst()->Root_->MgrCtrl_->Find<BeizerMgr>();
    }

  private:
    GameHarness h_;
};

}  // namespace pebblix::test
