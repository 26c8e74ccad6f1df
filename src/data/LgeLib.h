#pragma once
#include <span>
#include <string_view>

#include "data/Localization.h"

namespace pebblix {

// One built-in text in all ten languages. Members are named by language code, so that each translation
// in LgeLib.cpp says which language it is.
struct LgeText {
    std::string_view English, ChineseSimplified, ChineseTraditional, Russian, French, Spanish, Japanese,
        Arabic, Korean, Portuguese;

    // The text in language `code`; English for a code outside the ten.
    std::string_view operator[](std::string_view code) const { return At(LanguageIndexOf(code)); }
    // The text in the language of index 0-9; English for any other index.
    std::string_view At(int index) const;
    // The text in the current language.
    std::string_view Current() const { return (*this)[CurrentLanguage()]; }
};

// Language code → index 0-9, as the settings window needs it to pick a flag.
struct LgeIndexTable {
    // 0 (English) for a code outside the ten, so a bad code still picks a valid flag.
    int operator[](std::string_view code) const {
        const int i = LanguageIndexOf(code);
        return i < 0 ? 0 : i;
    }
};

// The texts compiled into the game. {0}, {1}, {2} are placeholders for FormatText; \n is a line break.
struct LgeLib {
    LgeLib() = delete;

    static const LgeText ScoreContext, ScoreDesc, SoundOff, Matching, MATCHING_SUCCESS, Free, Use, Inuse, Lv,
        LEVEL, HomeName, Replay, feedback, email, Share, beyond, shareContent, UpScore, PHB, Rank, Player,
        Entry, LevelUp, SUCCESS, TIPS, PlaysNow, PlayNow, Play2, Claim, Limit, Task;
    // Each language's own name, for the language picker.
    static const LgeText Lge;
    static const LgeIndexTable LgeIndex;
    static const LgeText Novice, Simple, Normal, Medium, Advanced, Expert, Master, Crazy, Invincible, special,
        NotOpen, CLASSICS, JIGSAW, ToolsModel, Score, Score2, Best, Best2, Please, MoveBlock, ClickBom,
        EmailError, UnlockTips, UnlockDesc, UnlockDescAds, YinDaoTip3, YinDaoTip, YOUWIN, YOU_CLOSE, NextCoin,
        Next, ReStar, AddTime, AddBomTime, TipLink, Last, LookAds, BlockPuzzle, NewGame, NewGame2, Badger,
        BadgerDesc;

    struct Field {
        std::string_view name;
        const LgeText* text;
    };
    // The 73 texts (all fields but Lge and LgeIndex) in declaration order.
    static std::span<const Field> Texts();
};

}  // namespace pebblix
