#include "data/LgeLib.h"

#include <array>

namespace pebblix {

// French texts put a no-break space before "!", "?" and ":", as French typesetting does, so the sign never
// wraps onto a line of its own.

std::string_view LgeText::At(int index) const {
    static constexpr std::array<std::string_view LgeText::*, kLanguageCount> kColumns{
        &LgeText::English, &LgeText::ChineseSimplified, &LgeText::ChineseTraditional, &LgeText::Russian,
        &LgeText::French,  &LgeText::Spanish,           &LgeText::Japanese,           &LgeText::Arabic,
        &LgeText::Korean,  &LgeText::Portuguese,
    };
    if (index < 0 || index >= kLanguageCount) index = 0;
    return this->*kColumns[index];
}

constinit const LgeText LgeLib::ScoreContext{
    .English = "I scored {0} points! Can you beat me?",
    .ChineseSimplified = "我得了{0}分，你能超过我吗？",
    .ChineseTraditional = "我拿下了{0}分，你能超越我嗎？",
    .Russian = "Мой результат — {0}! Сможешь обойти?",
    .French = "Mon score : {0} ! Tu peux faire mieux ?",
    .Spanish = "¡Conseguí {0} puntos! ¿Puedes superarme?",
    .Japanese = "{0}点取ったよ！きみは超えられるかな？",
    .Arabic = "حصلت على {0} نقطة! هل يمكنك التفوق عليّ؟",
    .Korean = "{0}점을 기록했어요! 저를 이길 수 있나요?",
    .Portuguese = "Fiz {0} pontos! Consegue me superar?",
};

constinit const LgeText LgeLib::ScoreDesc{
    .English = "Fill rows or columns to clear them and score!",
    .ChineseSimplified = "填满整行或整列即可消除得分！",
    .ChineseTraditional = "填滿橫列或直行就能消除得分！",
    .Russian = "Заполняйте ряды и столбцы, чтобы убирать их и набирать очки!",
    .French = "Remplis une ligne ou une colonne pour l'effacer et marquer des points !",
    .Spanish = "¡Completa filas o columnas para eliminarlas y sumar puntos!",
    .Japanese = "縦か横の列をそろえて消すと得点！",
    .Arabic = "املأ صفًا أو عمودًا لإزالته وكسب النقاط!",
    .Korean = "가로줄이나 세로줄을 채우면 사라지고 점수를 얻어요!",
    .Portuguese = "Complete linhas ou colunas para eliminá-las e marcar pontos!",
};

constinit const LgeText LgeLib::SoundOff{
    .English = "Sound Off",
    .ChineseSimplified = "音效已关闭",
    .ChineseTraditional = "音效已關閉",
    .Russian = "Звук выключен",
    .French = "Son coupé",
    .Spanish = "Sonido desactivado",
    .Japanese = "サウンドOFF",
    .Arabic = "الصوت مغلق",
    .Korean = "사운드 꺼짐",
    .Portuguese = "Som desligado",
};

constinit const LgeText LgeLib::Matching{
    .English = "Matching…",
    .ChineseSimplified = "匹配中…",
    .ChineseTraditional = "配對中…",
    .Russian = "Поиск соперника…",
    .French = "Recherche d'un adversaire…",
    .Spanish = "Buscando rival…",
    .Japanese = "マッチング中…",
    .Arabic = "جارٍ البحث عن منافس…",
    .Korean = "매칭 중…",
    .Portuguese = "Procurando adversário…",
};

constinit const LgeText LgeLib::MATCHING_SUCCESS{
    .English = "Match found!",
    .ChineseSimplified = "匹配成功！",
    .ChineseTraditional = "配對成功！",
    .Russian = "Соперник найден!",
    .French = "Adversaire trouvé !",
    .Spanish = "¡Rival encontrado!",
    .Japanese = "マッチング成功！",
    .Arabic = "تم العثور على منافس!",
    .Korean = "매칭 성공!",
    .Portuguese = "Adversário encontrado!",
};

constinit const LgeText LgeLib::Free{
    .English = "Free",
    .ChineseSimplified = "免费",
    .ChineseTraditional = "免費",
    .Russian = "Бесплатно",
    .French = "Gratuit",
    .Spanish = "Gratis",
    .Japanese = "無料",
    .Arabic = "مجانًا",
    .Korean = "무료",
    .Portuguese = "Grátis",
};

constinit const LgeText LgeLib::Use{
    .English = "Use",
    .ChineseSimplified = "使用",
    .ChineseTraditional = "使用",
    .Russian = "Применить",
    .French = "Utiliser",
    .Spanish = "Usar",
    .Japanese = "使う",
    .Arabic = "استخدام",
    .Korean = "사용",
    .Portuguese = "Usar",
};

constinit const LgeText LgeLib::Inuse{
    .English = "In Use",
    .ChineseSimplified = "使用中",
    .ChineseTraditional = "使用中",
    .Russian = "Выбрано",
    .French = "Actif",
    .Spanish = "En uso",
    .Japanese = "使用中",
    .Arabic = "قيد الاستخدام",
    .Korean = "사용 중",
    .Portuguese = "Em uso",
};

// A prefix: the level number follows directly.
constinit const LgeText LgeLib::Lv{
    .English = "Lv-",
    .ChineseSimplified = "关卡",
    .ChineseTraditional = "關卡",
    .Russian = "Ур. ",
    .French = "Niv. ",
    .Spanish = "Nv. ",
    .Japanese = "ステージ",
    .Arabic = "المستوى ",
    .Korean = "레벨 ",
    .Portuguese = "Fase ",
};

constinit const LgeText LgeLib::LEVEL{
    .English = "LEVEL",
    .ChineseSimplified = "关卡",
    .ChineseTraditional = "關卡",
    .Russian = "УРОВЕНЬ",
    .French = "NIVEAU",
    .Spanish = "NIVEL",
    .Japanese = "ステージ",
    .Arabic = "المستوى",
    .Korean = "레벨",
    .Portuguese = "FASE",
};

constinit const LgeText LgeLib::HomeName{
    .English = "Home",
    .ChineseSimplified = "首页",
    .ChineseTraditional = "首頁",
    .Russian = "Главная",
    .French = "Accueil",
    .Spanish = "Inicio",
    .Japanese = "ホーム",
    .Arabic = "الرئيسية",
    .Korean = "홈",
    .Portuguese = "Início",
};

constinit const LgeText LgeLib::Replay{
    .English = "Replay",
    .ChineseSimplified = "再玩一次",
    .ChineseTraditional = "再玩一次",
    .Russian = "Ещё раз",
    .French = "Rejouer",
    .Spanish = "Repetir",
    .Japanese = "もう一度",
    .Arabic = "العب مجددًا",
    .Korean = "다시 하기",
    .Portuguese = "Jogar de novo",
};

// The subject of the feedback e-mail.
constinit const LgeText LgeLib::feedback{
    .English = "feedback",
    .ChineseSimplified = "意见反馈",
    .ChineseTraditional = "意見回饋",
    .Russian = "Отзыв об игре",
    .French = "Commentaires",
    .Spanish = "Comentarios",
    .Japanese = "ご意見・ご要望",
    .Arabic = "ملاحظات",
    .Korean = "의견 보내기",
    .Portuguese = "Sugestões",
};

// Closes the body of the feedback e-mail, under the line with the app's details.
constinit const LgeText LgeLib::email{
    .English = "Do not modify the content below the horizontal line, thank you",
    .ChineseSimplified = "请勿修改横线以下的内容，谢谢！",
    .ChineseTraditional = "請勿修改橫線以下的內容，謝謝！",
    .Russian = "Пожалуйста, не изменяйте текст под чертой. Спасибо!",
    .French = "Merci de ne pas modifier le texte sous la ligne.",
    .Spanish = "Por favor, no modifiques el texto debajo de la línea. ¡Gracias!",
    .Japanese = "線より下の内容は変更しないでください。ご協力ありがとうございます。",
    .Arabic = "يُرجى عدم تعديل النص أسفل الخط، شكرًا لك.",
    .Korean = "가로선 아래의 내용은 수정하지 말아 주세요. 감사합니다.",
    .Portuguese = "Por favor, não altere o texto abaixo da linha. Obrigado!",
};

constinit const LgeText LgeLib::Share{
    .English = "Share",
    .ChineseSimplified = "分享",
    .ChineseTraditional = "分享",
    .Russian = "Поделиться",
    .French = "Partager",
    .Spanish = "Compartir",
    .Japanese = "シェア",
    .Arabic = "مشاركة",
    .Korean = "공유",
    .Portuguese = "Compartilhar",
};

// {0}: the leaderboard rank the player's score has just passed.
constinit const LgeText LgeLib::beyond{
    .English = "Beyond {0}",
    .ChineseSimplified = "已超越第{0}名！",
    .ChineseTraditional = "已超越第{0}名！",
    .Russian = "Вы опередили игрока №{0}!",
    .French = "Tu as dépassé le n°{0} !",
    .Spanish = "¡Has superado el puesto {0}!",
    .Japanese = "{0}位を追い抜いた！",
    .Arabic = "لقد تجاوزت المركز {0}!",
    .Korean = "{0}위를 넘어섰어요!",
    .Portuguese = "Você passou o {0}º lugar!",
};

constinit const LgeText LgeLib::shareContent{
    .English = "It is said that IQ 130 talents can pass this level!",
    .ChineseSimplified = "据说只有智商130的天才才能过这一关！",
    .ChineseTraditional = "聽說只有智商130的天才才能過這一關！",
    .Russian = "Говорят, этот уровень проходят только гении с IQ 130!",
    .French = "Il paraît que seuls les génies à 130 de QI passent ce niveau !",
    .Spanish = "¡Dicen que solo los genios con un CI de 130 superan este nivel!",
    .Japanese = "IQ130の天才しかクリアできないらしい！",
    .Arabic = "يُقال إن العباقرة أصحاب معدل ذكاء 130 فقط يجتازون هذا المستوى!",
    .Korean = "IQ 130 천재만 깰 수 있다는 바로 그 레벨!",
    .Portuguese = "Dizem que só gênios com QI 130 passam desta fase!",
};

// Followed by ":" and the score of the player ranked just above.
constinit const LgeText LgeLib::UpScore{
    .English = "Previous one on the leaderboard",
    .ChineseSimplified = "排行榜上一名",
    .ChineseTraditional = "排行榜前一名",
    .Russian = "Ближайший соперник",
    .French = "Joueur juste devant",
    .Spanish = "Siguiente en la clasificación",
    .Japanese = "ひとつ上の順位",
    .Arabic = "اللاعب الذي يسبقك",
    .Korean = "바로 위 순위",
    .Portuguese = "Próximo no ranking",
};

// A link in rich text that opens the leaderboard.
constinit const LgeText LgeLib::PHB{
    .English = "[View Leaderboard]",
    .ChineseSimplified = "[查看排行榜]",
    .ChineseTraditional = "[查看排行榜]",
    .Russian = "[Открыть рейтинг]",
    .French = "[Voir le classement]",
    .Spanish = "[Ver clasificación]",
    .Japanese = "[ランキングを見る]",
    .Arabic = "[عرض لوحة الصدارة]",
    .Korean = "[순위표 보기]",
    .Portuguese = "[Ver ranking]",
};

// Followed directly by the player's rank.
constinit const LgeText LgeLib::Rank{
    .English = "Current global ranking:",
    .ChineseSimplified = "当前全球排名：",
    .ChineseTraditional = "目前全球排名：",
    .Russian = "Место в мировом рейтинге:",
    .French = "Classement mondial actuel :",
    .Spanish = "Posición mundial actual:",
    .Japanese = "現在の世界ランキング：",
    .Arabic = "ترتيبك العالمي الحالي:",
    .Korean = "현재 세계 순위:",
    .Portuguese = "Posição global atual:",
};

constinit const LgeText LgeLib::Player{
    .English = "Player",
    .ChineseSimplified = "玩家",
    .ChineseTraditional = "玩家",
    .Russian = "Игрок",
    .French = "Joueur",
    .Spanish = "Jugador",
    .Japanese = "プレイヤー",
    .Arabic = "اللاعب",
    .Korean = "플레이어",
    .Portuguese = "Jogador",
};

constinit const LgeText LgeLib::Entry{
    .English = "Enter",
    .ChineseSimplified = "进入",
    .ChineseTraditional = "進入",
    .Russian = "Войти",
    .French = "Entrer",
    .Spanish = "Entrar",
    .Japanese = "入場",
    .Arabic = "دخول",
    .Korean = "입장",
    .Portuguese = "Entrar",
};

constinit const LgeText LgeLib::LevelUp{
    .English = "Level Up!",
    .ChineseSimplified = "升级啦！",
    .ChineseTraditional = "升級囉！",
    .Russian = "Новый уровень!",
    .French = "Niveau supérieur !",
    .Spanish = "¡Subiste de nivel!",
    .Japanese = "レベルアップ！",
    .Arabic = "مستوى جديد!",
    .Korean = "레벨 업!",
    .Portuguese = "Subiu de nível!",
};

constinit const LgeText LgeLib::SUCCESS{
    .English = "Success!",
    .ChineseSimplified = "成功！",
    .ChineseTraditional = "成功！",
    .Russian = "Получилось!",
    .French = "Réussi !",
    .Spanish = "¡Lo lograste!",
    .Japanese = "成功！",
    .Arabic = "نجحت!",
    .Korean = "성공!",
    .Portuguese = "Sucesso!",
};

constinit const LgeText LgeLib::TIPS{
    .English = "Tips",
    .ChineseSimplified = "提示",
    .ChineseTraditional = "提示",
    .Russian = "Подсказки",
    .French = "Astuces",
    .Spanish = "Consejos",
    .Japanese = "ヒント",
    .Arabic = "تلميحات",
    .Korean = "팁",
    .Portuguese = "Dicas",
};

// The button that ends the link tutorial and starts the real board.
constinit const LgeText LgeLib::PlaysNow{
    .English = "Play Now!",
    .ChineseSimplified = "开始游戏！",
    .ChineseTraditional = "開始遊戲！",
    .Russian = "Играть!",
    .French = "Jouer !",
    .Spanish = "¡A jugar!",
    .Japanese = "プレイ開始！",
    .Arabic = "العب الآن!",
    .Korean = "지금 플레이!",
    .Portuguese = "Jogar agora!",
};

// The button of an open task: go and do it.
constinit const LgeText LgeLib::PlayNow{
    .English = "Challenge",
    .ChineseSimplified = "去完成",
    .ChineseTraditional = "前往",
    .Russian = "Вперёд",
    .French = "Y aller",
    .Spanish = "Ir",
    .Japanese = "挑戦",
    .Arabic = "انطلق",
    .Korean = "도전",
    .Portuguese = "Ir",
};

constinit const LgeText LgeLib::Play2{
    .English = "PLAY!",
    .ChineseSimplified = "开始！",
    .ChineseTraditional = "開始！",
    .Russian = "ИГРАТЬ!",
    .French = "JOUER !",
    .Spanish = "¡JUGAR!",
    .Japanese = "プレイ！",
    .Arabic = "العب!",
    .Korean = "플레이!",
    .Portuguese = "JOGAR!",
};

constinit const LgeText LgeLib::Claim{
    .English = "Claim",
    .ChineseSimplified = "领取",
    .ChineseTraditional = "領取",
    .Russian = "Забрать",
    .French = "Récupérer",
    .Spanish = "Recoger",
    .Japanese = "受け取る",
    .Arabic = "استلام",
    .Korean = "받기",
    .Portuguese = "Resgatar",
};

constinit const LgeText LgeLib::Limit{
    .English = "Limited Time",
    .ChineseSimplified = "限时",
    .ChineseTraditional = "限時",
    .Russian = "Только сейчас",
    .French = "Durée limitée",
    .Spanish = "Tiempo limitado",
    .Japanese = "期間限定",
    .Arabic = "لفترة محدودة",
    .Korean = "기간 한정",
    .Portuguese = "Por tempo limitado",
};

constinit const LgeText LgeLib::Task{
    .English = "Tasks",
    .ChineseSimplified = "任务",
    .ChineseTraditional = "任務",
    .Russian = "Задания",
    .French = "Missions",
    .Spanish = "Misiones",
    .Japanese = "ミッション",
    .Arabic = "المهام",
    .Korean = "미션",
    .Portuguese = "Missões",
};

constinit const LgeText LgeLib::Lge{
    .English = "English",
    .ChineseSimplified = "简体中文",
    .ChineseTraditional = "繁體中文",
    .Russian = "Русский",
    .French = "Le français",
    .Spanish = "Español",
    .Japanese = "日本語",
    .Arabic = "عربي",
    .Korean = "한국어",
    .Portuguese = "Português",
};

constinit const LgeIndexTable LgeLib::LgeIndex{};

constinit const LgeText LgeLib::Novice{
    .English = "Novice",
    .ChineseSimplified = "新手",
    .ChineseTraditional = "新手",
    .Russian = "Новичок",
    .French = "Novice",
    .Spanish = "Novato",
    .Japanese = "ビギナー",
    .Arabic = "مبتدئ",
    .Korean = "초보",
    .Portuguese = "Novato",
};

constinit const LgeText LgeLib::Simple{
    .English = "Easy",
    .ChineseSimplified = "简单",
    .ChineseTraditional = "簡單",
    .Russian = "Лёгкий",
    .French = "Facile",
    .Spanish = "Fácil",
    .Japanese = "かんたん",
    .Arabic = "سهل",
    .Korean = "쉬움",
    .Portuguese = "Fácil",
};

constinit const LgeText LgeLib::Normal{
    .English = "Normal",
    .ChineseSimplified = "普通",
    .ChineseTraditional = "普通",
    .Russian = "Обычный",
    .French = "Normal",
    .Spanish = "Normal",
    .Japanese = "ふつう",
    .Arabic = "عادي",
    .Korean = "보통",
    .Portuguese = "Normal",
};

constinit const LgeText LgeLib::Medium{
    .English = "Medium",
    .ChineseSimplified = "中等",
    .ChineseTraditional = "中等",
    .Russian = "Средний",
    .French = "Moyen",
    .Spanish = "Medio",
    .Japanese = "中級",
    .Arabic = "متوسط",
    .Korean = "중급",
    .Portuguese = "Médio",
};

constinit const LgeText LgeLib::Advanced{
    .English = "Advanced",
    .ChineseSimplified = "进阶",
    .ChineseTraditional = "進階",
    .Russian = "Продвинутый",
    .French = "Avancé",
    .Spanish = "Avanzado",
    .Japanese = "上級",
    .Arabic = "متقدم",
    .Korean = "고급",
    .Portuguese = "Avançado",
};

constinit const LgeText LgeLib::Expert{
    .English = "Expert",
    .ChineseSimplified = "专家",
    .ChineseTraditional = "專家",
    .Russian = "Эксперт",
    .French = "Expert",
    .Spanish = "Experto",
    .Japanese = "エキスパート",
    .Arabic = "خبير",
    .Korean = "전문가",
    .Portuguese = "Especialista",
};

constinit const LgeText LgeLib::Master{
    .English = "Master",
    .ChineseSimplified = "大师",
    .ChineseTraditional = "大師",
    .Russian = "Мастер",
    .French = "Maître",
    .Spanish = "Maestro",
    .Japanese = "マスター",
    .Arabic = "محترف",
    .Korean = "마스터",
    .Portuguese = "Mestre",
};

constinit const LgeText LgeLib::Crazy{
    .English = "Crazy",
    .ChineseSimplified = "疯狂",
    .ChineseTraditional = "瘋狂",
    .Russian = "Безумный",
    .French = "Infernal",
    .Spanish = "Locura",
    .Japanese = "クレイジー",
    .Arabic = "جنوني",
    .Korean = "크레이지",
    .Portuguese = "Insano",
};

constinit const LgeText LgeLib::Invincible{
    .English = "Invincible",
    .ChineseSimplified = "无敌",
    .ChineseTraditional = "無敵",
    .Russian = "Непобедимый",
    .French = "Invincible",
    .Spanish = "Invencible",
    .Japanese = "無敵",
    .Arabic = "لا يُقهر",
    .Korean = "무적",
    .Portuguese = "Invencível",
};

constinit const LgeText LgeLib::special{
    .English = "Special",
    .ChineseSimplified = "特殊",
    .ChineseTraditional = "特殊",
    .Russian = "Особый",
    .French = "Spécial",
    .Spanish = "Especial",
    .Japanese = "スペシャル",
    .Arabic = "خاص",
    .Korean = "스페셜",
    .Portuguese = "Especial",
};

constinit const LgeText LgeLib::NotOpen{
    .English = "Coming Soon",
    .ChineseSimplified = "敬请期待",
    .ChineseTraditional = "敬請期待",
    .Russian = "Скоро",
    .French = "Bientôt disponible",
    .Spanish = "Próximamente",
    .Japanese = "近日公開",
    .Arabic = "قريبًا",
    .Korean = "준비 중",
    .Portuguese = "Em breve",
};

constinit const LgeText LgeLib::CLASSICS{
    .English = "CLASSIC",
    .ChineseSimplified = "经典",
    .ChineseTraditional = "經典",
    .Russian = "КЛАССИКА",
    .French = "CLASSIQUE",
    .Spanish = "CLÁSICO",
    .Japanese = "クラシック",
    .Arabic = "كلاسيكي",
    .Korean = "클래식",
    .Portuguese = "CLÁSSICO",
};

constinit const LgeText LgeLib::JIGSAW{
    .English = "JIGSAW",
    .ChineseSimplified = "拼图",
    .ChineseTraditional = "拼圖",
    .Russian = "ПАЗЛ",
    .French = "PUZZLE",
    .Spanish = "ROMPECABEZAS",
    .Japanese = "ジグソー",
    .Arabic = "أحجية",
    .Korean = "직소 퍼즐",
    .Portuguese = "QUEBRA-CABEÇA",
};

constinit const LgeText LgeLib::ToolsModel{
    .English = "Power-Up Mode",
    .ChineseSimplified = "道具模式",
    .ChineseTraditional = "道具模式",
    .Russian = "Режим бонусов",
    .French = "Mode bonus",
    .Spanish = "Modo potenciadores",
    .Japanese = "アイテムモード",
    .Arabic = "وضع المعززات",
    .Korean = "아이템 모드",
    .Portuguese = "Modo com itens",
};

constinit const LgeText LgeLib::Score{
    .English = "SCORE",
    .ChineseSimplified = "得分",
    .ChineseTraditional = "分數",
    .Russian = "СЧЁТ",
    .French = "SCORE",
    .Spanish = "PUNTOS",
    .Japanese = "スコア",
    .Arabic = "النقاط",
    .Korean = "점수",
    .Portuguese = "PONTOS",
};

constinit const LgeText LgeLib::Score2{
    .English = "SCORE:",
    .ChineseSimplified = "得分：",
    .ChineseTraditional = "分數：",
    .Russian = "СЧЁТ:",
    .French = "SCORE :",
    .Spanish = "PUNTOS:",
    .Japanese = "スコア：",
    .Arabic = "النقاط:",
    .Korean = "점수:",
    .Portuguese = "PONTOS:",
};

constinit const LgeText LgeLib::Best{
    .English = "BEST",
    .ChineseSimplified = "最高分",
    .ChineseTraditional = "最高分",
    .Russian = "РЕКОРД",
    .French = "RECORD",
    .Spanish = "RÉCORD",
    .Japanese = "ベスト",
    .Arabic = "الأفضل",
    .Korean = "최고 점수",
    .Portuguese = "RECORDE",
};

constinit const LgeText LgeLib::Best2{
    .English = "BEST:",
    .ChineseSimplified = "最高分：",
    .ChineseTraditional = "最高分：",
    .Russian = "РЕКОРД:",
    .French = "RECORD :",
    .Spanish = "RÉCORD:",
    .Japanese = "ベスト：",
    .Arabic = "الأفضل:",
    .Korean = "최고 점수:",
    .Portuguese = "RECORDE:",
};

constinit const LgeText LgeLib::Please{
    .English = "Please wait…",
    .ChineseSimplified = "请稍候…",
    .ChineseTraditional = "請稍候…",
    .Russian = "Подождите…",
    .French = "Un instant…",
    .Spanish = "Un momento…",
    .Japanese = "お待ちください…",
    .Arabic = "يُرجى الانتظار…",
    .Korean = "잠시만 기다려 주세요…",
    .Portuguese = "Aguarde…",
};

constinit const LgeText LgeLib::MoveBlock{
    .English = "Drag the blocks onto the board",
    .ChineseSimplified = "把方块拖到棋盘上",
    .ChineseTraditional = "把方塊拖到盤面上",
    .Russian = "Перетащите блоки на поле",
    .French = "Fais glisser les blocs sur la grille",
    .Spanish = "Arrastra los bloques al tablero",
    .Japanese = "ブロックを盤面にドラッグしよう",
    .Arabic = "اسحب القطع إلى اللوحة",
    .Korean = "블록을 판 위로 끌어다 놓으세요",
    .Portuguese = "Arraste os blocos para o tabuleiro",
};

constinit const LgeText LgeLib::ClickBom{
    .English = "Clear the bomb before it explodes!",
    .ChineseSimplified = "在炸弹爆炸前消除它！",
    .ChineseTraditional = "在炸彈爆炸前消除它！",
    .Russian = "Уберите бомбу, пока она не взорвалась!",
    .French = "Élimine la bombe avant qu'elle explose !",
    .Spanish = "¡Elimina la bomba antes de que explote!",
    .Japanese = "爆発する前に爆弾を消そう！",
    .Arabic = "أزل القنبلة قبل أن تنفجر!",
    .Korean = "폭탄이 터지기 전에 없애세요!",
    .Portuguese = "Elimine a bomba antes que ela exploda!",
};

constinit const LgeText LgeLib::EmailError{
    .English = "There is no mail app available on your phone",
    .ChineseSimplified = "你的手机上没有可用的邮件应用",
    .ChineseTraditional = "你的手機上沒有可用的郵件 App",
    .Russian = "На телефоне нет почтового приложения",
    .French = "Aucune application de messagerie n'est disponible sur ton téléphone",
    .Spanish = "No hay ninguna app de correo disponible en tu teléfono",
    .Japanese = "利用できるメールアプリがありません",
    .Arabic = "لا يوجد تطبيق بريد متاح على هاتفك",
    .Korean = "휴대폰에 사용할 수 있는 메일 앱이 없어요",
    .Portuguese = "Não há nenhum app de e-mail disponível no seu celular",
};

constinit const LgeText LgeLib::UnlockTips{
    .English = "Unlock",
    .ChineseSimplified = "解锁",
    .ChineseTraditional = "解鎖",
    .Russian = "Открыть",
    .French = "Débloquer",
    .Spanish = "Desbloquear",
    .Japanese = "解放",
    .Arabic = "فتح",
    .Korean = "잠금 해제",
    .Portuguese = "Desbloquear",
};

// {0}: the price, already coloured in rich text.
constinit const LgeText LgeLib::UnlockDesc{
    .English = "Are you sure to consume {0} coins to unlock?",
    .ChineseSimplified = "确定花费{0}金币解锁吗？",
    .ChineseTraditional = "確定要花{0}金幣解鎖嗎？",
    .Russian = "Открыть за {0} монет?",
    .French = "Débloquer pour {0} pièces ?",
    .Spanish = "¿Desbloquear por {0} monedas?",
    .Japanese = "{0}コインを使って解放しますか？",
    .Arabic = "هل تريد الفتح مقابل {0} عملة؟",
    .Korean = "{0}코인을 사용해 잠금 해제할까요?",
    .Portuguese = "Desbloquear por {0} moedas?",
};

constinit const LgeText LgeLib::UnlockDescAds{
    .English = "Are you sure to watch the video to unlock the background image?",
    .ChineseSimplified = "确定观看视频解锁这张背景吗？",
    .ChineseTraditional = "確定要看影片解鎖這張背景嗎？",
    .Russian = "Посмотреть видео, чтобы открыть этот фон?",
    .French = "Regarder une vidéo pour débloquer ce fond ?",
    .Spanish = "¿Ver un video para desbloquear este fondo?",
    .Japanese = "動画を見てこの背景を解放しますか？",
    .Arabic = "هل تريد مشاهدة فيديو لفتح هذه الخلفية؟",
    .Korean = "동영상을 보고 이 배경을 잠금 해제할까요?",
    .Portuguese = "Assistir a um vídeo para desbloquear este fundo?",
};

// {0}: the number of turns, coloured in rich text.
constinit const LgeText LgeLib::YinDaoTip3{
    .English = "Connection of {0} and above inflection points is not allowed",
    .ChineseSimplified = "连线不能有{0}个或更多拐点",
    .ChineseTraditional = "連線不能有{0}個或更多轉折",
    .Russian = "Нельзя соединять с {0} и более поворотами",
    .French = "Impossible de relier avec {0} virages ou plus",
    .Spanish = "No se puede unir con {0} giros o más",
    .Japanese = "{0}回以上曲がるつなぎ方はできません",
    .Arabic = "لا يمكن التوصيل عبر {0} انعطافات أو أكثر",
    .Korean = "{0}번 이상 꺾어서는 연결할 수 없어요",
    .Portuguese = "Não é permitido ligar com {0} curvas ou mais",
};

constinit const LgeText LgeLib::YinDaoTip{
    .English = "Click to match the same tiles",
    .ChineseSimplified = "点击两个相同的图块进行消除",
    .ChineseTraditional = "點擊兩個相同的圖塊來消除",
    .Russian = "Нажимайте на одинаковые плитки, чтобы соединить их",
    .French = "Touche deux tuiles identiques pour les relier",
    .Spanish = "Toca dos fichas iguales para unirlas",
    .Japanese = "同じ絵柄のタイルをタップしてつなごう",
    .Arabic = "اضغط على قطعتين متطابقتين لتوصيلهما",
    .Korean = "같은 타일 두 개를 눌러 연결하세요",
    .Portuguese = "Toque em duas peças iguais para ligá-las",
};

constinit const LgeText LgeLib::YOUWIN{
    .English = "YOU WIN!",
    .ChineseSimplified = "过关啦！",
    .ChineseTraditional = "過關囉！",
    .Russian = "ПОБЕДА!",
    .French = "GAGNÉ !",
    .Spanish = "¡GANASTE!",
    .Japanese = "クリア！",
    .Arabic = "لقد فزت!",
    .Korean = "클리어!",
    .Portuguese = "VOCÊ VENCEU!",
};

constinit const LgeText LgeLib::YOU_CLOSE{
    .English = "SO CLOSE!",
    .ChineseSimplified = "就差一点！",
    .ChineseTraditional = "就差一點！",
    .Russian = "ПОЧТИ!",
    .French = "PRESQUE !",
    .Spanish = "¡CASI!",
    .Japanese = "おしい！",
    .Arabic = "كدت تنجح!",
    .Korean = "아까워요!",
    .Portuguese = "QUASE!",
};

constinit const LgeText LgeLib::NextCoin{
    .English = "Next Reward",
    .ChineseSimplified = "下一个奖励",
    .ChineseTraditional = "下一個獎勵",
    .Russian = "Следующая награда",
    .French = "Prochaine récompense",
    .Spanish = "Próxima recompensa",
    .Japanese = "次のごほうび",
    .Arabic = "المكافأة التالية",
    .Korean = "다음 보상",
    .Portuguese = "Próxima recompensa",
};

constinit const LgeText LgeLib::Next{
    .English = "Next",
    .ChineseSimplified = "下一关",
    .ChineseTraditional = "下一關",
    .Russian = "Далее",
    .French = "Suivant",
    .Spanish = "Siguiente",
    .Japanese = "次へ",
    .Arabic = "التالي",
    .Korean = "다음",
    .Portuguese = "Próxima",
};

constinit const LgeText LgeLib::ReStar{
    .English = "RESTART",
    .ChineseSimplified = "重新开始",
    .ChineseTraditional = "重新開始",
    .Russian = "ЗАНОВО",
    .French = "REJOUER",
    .Spanish = "REINTENTAR",
    .Japanese = "リトライ",
    .Arabic = "أعد المحاولة",
    .Korean = "다시 시작",
    .Portuguese = "RECOMEÇAR",
};

// {0}: the seconds a continue adds.
constinit const LgeText LgeLib::AddTime{
    .English = "Time:+ {0} seconds",
    .ChineseSimplified = "时间 +{0}秒",
    .ChineseTraditional = "時間 +{0}秒",
    .Russian = "Время: +{0} с",
    .French = "Temps : +{0} s",
    .Spanish = "Tiempo: +{0} s",
    .Japanese = "タイム +{0}秒",
    .Arabic = "الوقت: +{0} ثانية",
    .Korean = "시간 +{0}초",
    .Portuguese = "Tempo: +{0} s",
};

constinit const LgeText LgeLib::AddBomTime{
    .English = "The bomb exploded!\nThere was no bomb after the resurrection!",
    .ChineseSimplified = "炸弹爆炸了！\n复活后炸弹会全部消失！",
    .ChineseTraditional = "炸彈爆炸了！\n復活後炸彈會全部消失！",
    .Russian = "Бомба взорвалась!\nЕсли продолжить, бомб больше не будет!",
    .French = "La bombe a explosé !\nSi tu continues, il n'y aura plus de bombes !",
    .Spanish = "¡La bomba explotó!\n¡Si continúas, no habrá más bombas!",
    .Japanese = "爆弾が爆発した！\n復活すると爆弾はなくなるよ！",
    .Arabic = "انفجرت القنبلة!\nإذا تابعت فلن تبقى أي قنابل!",
    .Korean = "폭탄이 터졌어요!\n부활하면 폭탄이 모두 사라져요!",
    .Portuguese = "A bomba explodiu!\nSe continuar, não haverá mais bombas!",
};

constinit const LgeText LgeLib::TipLink{
    .English = "Connect the same pattern!",
    .ChineseSimplified = "连接相同的图案！",
    .ChineseTraditional = "連接相同的圖案！",
    .Russian = "Соединяйте одинаковые картинки!",
    .French = "Relie les images identiques !",
    .Spanish = "¡Une las imágenes iguales!",
    .Japanese = "同じ絵柄をつなごう！",
    .Arabic = "صِل الصور المتطابقة!",
    .Korean = "같은 그림을 연결하세요!",
    .Portuguese = "Ligue as figuras iguais!",
};

// {0}: a count of free claims.
constinit const LgeText LgeLib::Last{
    .English = "Remaining times: {0}",
    .ChineseSimplified = "剩余次数：{0}",
    .ChineseTraditional = "剩餘次數：{0}",
    .Russian = "Осталось: {0}",
    .French = "Essais restants : {0}",
    .Spanish = "Restantes: {0}",
    .Japanese = "残り回数：{0}",
    .Arabic = "المرات المتبقية: {0}",
    .Korean = "남은 횟수: {0}",
    .Portuguese = "Restantes: {0}",
};

// {0}: how many videos the piggy bank has counted.
constinit const LgeText LgeLib::LookAds{
    .English = "Look Ads {0}",
    .ChineseSimplified = "看视频 {0}",
    .ChineseTraditional = "看影片 {0}",
    .Russian = "Видео {0}",
    .French = "Vidéo {0}",
    .Spanish = "Ver video {0}",
    .Japanese = "動画を見る {0}",
    .Arabic = "شاهد فيديو {0}",
    .Korean = "동영상 보기 {0}",
    .Portuguese = "Ver vídeo {0}",
};

constinit const LgeText LgeLib::BlockPuzzle{
    .English = "Block Puzzle!",
    .ChineseSimplified = "方块拼图！",
    .ChineseTraditional = "方塊拼圖！",
    .Russian = "Блок-пазл!",
    .French = "Puzzle de blocs !",
    .Spanish = "¡Puzle de bloques!",
    .Japanese = "ブロックパズル！",
    .Arabic = "ألغاز المكعبات!",
    .Korean = "블록 퍼즐!",
    .Portuguese = "Quebra-cabeça de blocos!",
};

constinit const LgeText LgeLib::NewGame{
    .English = "New Game!",
    .ChineseSimplified = "新玩法！",
    .ChineseTraditional = "新玩法！",
    .Russian = "Новая игра!",
    .French = "Nouveau jeu !",
    .Spanish = "¡Nuevo juego!",
    .Japanese = "新しいゲーム！",
    .Arabic = "لعبة جديدة!",
    .Korean = "새로운 게임!",
    .Portuguese = "Novo jogo!",
};

constinit const LgeText LgeLib::NewGame2{
    .English = "Brand new gameplay!\nStay tuned!",
    .ChineseSimplified = "全新玩法！\n敬请期待！",
    .ChineseTraditional = "全新玩法！\n敬請期待！",
    .Russian = "Совершенно новая игра!\nСледите за новостями!",
    .French = "Un tout nouveau mode de jeu !\nÀ suivre !",
    .Spanish = "¡Un modo de juego totalmente nuevo!\n¡Muy pronto!",
    .Japanese = "まったく新しい遊び方！\nお楽しみに！",
    .Arabic = "طريقة لعب جديدة كليًا!\nترقّبوها!",
    .Korean = "완전히 새로운 게임 방식!\n기대해 주세요!",
    .Portuguese = "Um modo de jogo novinho!\nAguarde!",
};

// The app-icon notification: {0} and {1} frame the title with emoji.
constinit const LgeText LgeLib::Badger{
    .English = "{0}Surprise{1}",
    .ChineseSimplified = "{0}惊喜{1}",
    .ChineseTraditional = "{0}驚喜{1}",
    .Russian = "{0}Сюрприз{1}",
    .French = "{0}Surprise{1}",
    .Spanish = "{0}Sorpresa{1}",
    .Japanese = "{0}サプライズ{1}",
    .Arabic = "{0}مفاجأة{1}",
    .Korean = "{0}깜짝 선물{1}",
    .Portuguese = "{0}Surpresa{1}",
};

// {0} and {2} are emoji, {1} the number of rewards waiting.
constinit const LgeText LgeLib::BadgerDesc{
    .English = "{0}You can receive {1} rewards{2}",
    .ChineseSimplified = "{0}你有{1}个奖励可以领取{2}",
    .ChineseTraditional = "{0}你有{1}個獎勵可以領取{2}",
    .Russian = "{0}Вас ждут награды: {1}{2}",
    .French = "{0}Récompenses à récupérer : {1}{2}",
    .Spanish = "{0}Recompensas por recoger: {1}{2}",
    .Japanese = "{0}受け取れる報酬が{1}個あります{2}",
    .Arabic = "{0}مكافآت بانتظارك: {1}{2}",
    .Korean = "{0}받을 수 있는 보상이 {1}개 있어요{2}",
    .Portuguese = "{0}Recompensas para resgatar: {1}{2}",
};

std::span<const LgeLib::Field> LgeLib::Texts() {
    static constexpr Field kFields[] = {
        {"ScoreContext", &ScoreContext},
        {"ScoreDesc", &ScoreDesc},
        {"SoundOff", &SoundOff},
        {"Matching", &Matching},
        {"MATCHING_SUCCESS", &MATCHING_SUCCESS},
        {"Free", &Free},
        {"Use", &Use},
        {"Inuse", &Inuse},
        {"Lv", &Lv},
        {"LEVEL", &LEVEL},
        {"HomeName", &HomeName},
        {"Replay", &Replay},
        {"feedback", &feedback},
        {"email", &email},
        {"Share", &Share},
        {"beyond", &beyond},
        {"shareContent", &shareContent},
        {"UpScore", &UpScore},
        {"PHB", &PHB},
        {"Rank", &Rank},
        {"Player", &Player},
        {"Entry", &Entry},
        {"LevelUp", &LevelUp},
        {"SUCCESS", &SUCCESS},
        {"TIPS", &TIPS},
        {"PlaysNow", &PlaysNow},
        {"PlayNow", &PlayNow},
        {"Play2", &Play2},
        {"Claim", &Claim},
        {"Limit", &Limit},
        {"Task", &Task},
        {"Novice", &Novice},
        {"Simple", &Simple},
        {"Normal", &Normal},
        {"Medium", &Medium},
        {"Advanced", &Advanced},
        {"Expert", &Expert},
        {"Master", &Master},
        {"Crazy", &Crazy},
        {"Invincible", &Invincible},
        {"special", &special},
        {"NotOpen", &NotOpen},
        {"CLASSICS", &CLASSICS},
        {"JIGSAW", &JIGSAW},
        {"ToolsModel", &ToolsModel},
        {"Score", &Score},
        {"Score2", &Score2},
        {"Best", &Best},
        {"Best2", &Best2},
        {"Please", &Please},
        {"MoveBlock", &MoveBlock},
        {"ClickBom", &ClickBom},
        {"EmailError", &EmailError},
        {"UnlockTips", &UnlockTips},
        {"UnlockDesc", &UnlockDesc},
        {"UnlockDescAds", &UnlockDescAds},
        {"YinDaoTip3", &YinDaoTip3},
        {"YinDaoTip", &YinDaoTip},
        {"YOUWIN", &YOUWIN},
        {"YOU_CLOSE", &YOU_CLOSE},
        {"NextCoin", &NextCoin},
        {"Next", &Next},
        {"ReStar", &ReStar},
        {"AddTime", &AddTime},
        {"AddBomTime", &AddBomTime},
        {"TipLink", &TipLink},
        {"Last", &Last},
        {"LookAds", &LookAds},
        {"BlockPuzzle", &BlockPuzzle},
        {"NewGame", &NewGame},
        {"NewGame2", &NewGame2},
        {"Badger", &Badger},
        {"BadgerDesc", &BadgerDesc},
    };
    return kFields;
}

}  // namespace pebblix
