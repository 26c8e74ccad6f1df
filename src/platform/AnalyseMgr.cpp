/*
 * Binds the analytics messages to AnalyseUtils. A message of an unexpected type is logged and
 * dropped, so nothing is reported with made-up values.
 */
#include "platform/AnalyseMgr.h"

#include "engine/log.h"
#include "platform/AnalyseUtils.h"

namespace pebblix {

namespace {
// Builds the handler shared by the three level messages, which differ only in the function called.
// The name is kept as a bare pointer, so it must outlive the handler, as a string literal does.
template <class F>
MsgHandler Level(const char* what, F report) {
    return [what, report](IMsg* m) -> IMsgRst* {
        if (auto* lv = dynamic_cast<MsgInt*>(m))
            report(lv->Value_);
        else
            engine::Log::Warn(std::string("AnalyseMgr: ") + what + " without a level");
        return nullptr;
    };
}
}  // namespace

void AnalyseMgr::InitMgr() {
    Bind(MsgID::AnalyticsLog, [](IMsg* m) -> IMsgRst* {
        if (auto* e = dynamic_cast<MsgString2*>(m))
            AnalyseUtils::Event(e->Value1_, e->Value2_);
        else
            engine::Log::Warn("AnalyseMgr: AnalyticsLog without a title and a description");
        return nullptr;
    });
    Bind(MsgID::AnalyticsLvEnter, Level("AnalyticsLvEnter", &AnalyseUtils::StartLevel));
    Bind(MsgID::AnalyticsLvSuccess, Level("AnalyticsLvSuccess", &AnalyseUtils::FinishLevel));
    Bind(MsgID::AnalyticsLvFail, Level("AnalyticsLvFail", &AnalyseUtils::FailLevel));
}

}  // namespace pebblix
