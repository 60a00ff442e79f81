#!/usr/bin/env python3
"""The interface's captions in English and Arabic, for every layout tool (menus, store,
weapon selection). A caption's `language_changer` lists its text by language number: English
everywhere but at the Arabic index. Arabic is written in logical order and without vowel marks
(the game's shaping joins letters but does not place marks); the game lays it out right to
left.

    changer("PLAY")            the language_changer of a caption in WORDS
    captioned("PLAY", 28)      the text component and, for a word in WORDS, its changer

The words the game writes into labels itself (the switches' ON and OFF, the loading caption,
"UPGRADED", "MISS"...) are read from content/ui_words.json, which this file writes:

    python3 tools/ui_words.py          (--check compares instead of writing)
"""

ENGLISH_INDEX, ARABIC_INDEX, LANGUAGES = 1, 5, 6

WORDS = {
    "PLAY": "العب",
    "SETTINGS": "الإعدادات",
    "RATE US": "قيمنا",
    "MORE GAMES": "ألعاب أخرى",
    "SHARE": "شارك",
    "QUIT": "خروج",
    "MUSIC": "الموسيقى",
    "SOUND": "الصوت",
    "LOOK SPEED": "سرعة النظر",
    "BATTERY SAVER": "توفير البطارية",
    "LANGUAGE": "اللغة",
    "ENGLISH": "الإنجليزية",
    "ARABIC": "العربية",
    "BACK": "رجوع",
    "SNIPER": "القناص",
    "COINS": "العملات",
    "STARS": "النجوم",
    "MED KITS": "إسعافات",
    "AIR STRIKES": "غارات",
    "ROCKETS": "صواريخ",
    "SELECT LEVEL": "اختر المرحلة",
    "MISSION 1": "المهمة 1",
    "MISSION 2": "المهمة 2",
    "LEVEL": "المرحلة",
    "STORE": "المتجر",
    "LEVEL 1": "المرحلة 1",
    "ELIMINATE EVERY ENEMY": "اقض على كل الأعداء",
    # The store.
    "BUY": "شراء",
    "BEST VALUE": "أفضل قيمة",
    "YOU HAVE": "لديك",
    "RIFLES": "البنادق",
    # The weapon selection.
    "EQUIP": "تجهيز",
    "EQUIPPED": "مجهزة",
    "LOCKED": "مقفلة",
    "UPGRADE": "تطوير",
    "NEXT": "التالي",
    "DAMAGE": "الضرر",
    "ZOOM": "التكبير",
    "STEADY": "الثبات",
    "CLIP SIZE": "سعة المخزن",
    "STABILITY": "الثبات",
    "BOLT-ACTION": "بندقية ترباس",
    "SEMI-AUTOMATIC": "نصف آلية",
    "NOT ENOUGH COINS": "العملات لا تكفي",
    "SUBTITLES": "الترجمة",
    "Win levels to earn more": "اربح المراحل لتكسب المزيد",
    # The rifles' names (content/economy.json).
    "SCOUT": "الكشاف",
    "HUNTER": "الصياد",
    "MARKSMAN": "الرامي",
    "VIPER": "الأفعى",
    "TITAN": "العملاق",
    "OK": "حسنا",
    # The level.
    "AIR": "غارة",
    "MED": "إسعاف",
    "RKT": "صاروخ",
    "KILLS": "القتلى",
    "START": "ابدأ",
    "PAUSED": "متوقفة",
    "RESUME": "استمر",
    "RESTART": "أعد",
    "HOME": "الرئيسية",
    "MISSION COMPLETE": "اكتملت المهمة",
    "MISSION FAILED": "فشلت المهمة",
    "ENEMIES KILLED": "الأعداء القتلى",
    "HEAD SHOTS": "طلقات الرأس",
    "HEAD SHOT": "طلقة في الرأس",
    "COINS DOUBLED": "تضاعفت العملات",
    "SHARE +100": "شارك +100",
    "OUT OF ROCKETS": "نفدت الصواريخ",
    "ARMOUR": "الدرع",
    "FIRE": "أطلق",
    "SWITCH": "بدل",
    "+RKT": "+صاروخ",
    "DRAG LEFT SIDE TO LOOK  -  ZOOM, THEN TURN THE DIAL  -  HOLD FIRE":
        "اسحب الجانب الأيسر للنظر  -  كبر ثم أدر القرص  -  اضغط مطولا للإطلاق",
    "ROUNDS": "الطلقات",
    "RELOADING": "إعادة التعبئة",
    "BOLT": "تلقيم",
    # Written by the game itself (game/menus/ui_words.h reads them from content/ui_words.json).
    "ON": "تشغيل",
    "OFF": "إيقاف",
    "UPGRADED": "تم التطوير",
    "LOADING": "جار التحميل",
    "LOADING .": "جار التحميل .",
    "LOADING ..": "جار التحميل ..",
    "LOADING ...": "جار التحميل ...",
    "Done": "تم",
    "MISS": "أخطأت",
    "Copied to the clipboard: paste it to share": "تم النسخ إلى الحافظة: الصقه للمشاركة",
    # The first scene's consent question.
    "Show ads picked for you?": "هل تريد إعلانات مختارة لك؟",
    "YES": "نعم",
    "NO": "لا",
    # The rating prompt.
    "ENJOYING SNIPER?": "هل تستمتع بالقناص؟",
    "Rate it in the store: it takes a moment.": "قيمها في المتجر: لن يستغرق ذلك سوى لحظة.",
    "NOT NOW": "ليس الآن",
    # The makers' own promotions.
    "NEW GAMES": "ألعاب جديدة",
    "SPONSORED": "ممول",
    "AD": "إعلان",
    "CLOSE": "إغلاق",
    "PLAY NOW": "العب الآن",
    "Privacy": "الخصوصية",
    "SUBMIT": "إرسال",
}

# The radio lines' captions (the subtitles under the English voices, tools/audio_layout.py
# VOICE_LINES), which the game writes into the caption box itself.
RADIO = {
    "Area is clear. No hostiles left.": "المنطقة آمنة. لم يبق أي عدو.",
    "One hostile left.": "بقي عدو واحد.",
    "Two hostiles left.": "بقي عدوان.",
    "Three hostiles left.": "بقي ثلاثة أعداء.",
    "Four hostiles left.": "بقي أربعة أعداء.",
    "Five hostiles left.": "بقي خمسة أعداء.",
    "One shot, one kill.": "طلقة واحدة، قتيل واحد.",
    "Beautiful shot, sniper!": "طلقة رائعة أيها القناص!",
    "That was the last one. Clean kill.": "كان ذلك آخرهم. إصابة نظيفة.",
    "Head shot!": "إصابة في الرأس!",
    "Enemies in the valley. Kill them all.": "أعداء في الوادي. اقض عليهم جميعا.",
    "Sniper, take them all out. No one gets through.":
        "أيها القناص، اقض عليهم جميعا. لا تدع أحدا يمر.",
    "You lost this one, soldier.": "خسرت هذه المرة أيها الجندي.",
    "Mission accomplished. Good work, sniper.": "أنجزت المهمة. عمل جيد أيها القناص.",
    "Area secured. Mission accomplished.": "تم تأمين المنطقة. أنجزت المهمة.",
    "Open fire!": "أطلقوا النار!",
    "Command, this is Eagle One. Holding position.": "القيادة، هنا النسر واحد. نحافظ على الموقع.",
    "Air support inbound. Keep your head down.": "الدعم الجوي قادم. أبق رأسك منخفضا.",
    "Aim for the head.": "صوب نحو الرأس.",
    "Try again, soldier.": "حاول مجددا أيها الجندي.",
    "Pull back. Try some other time.": "انسحب. حاول في وقت آخر.",
    "We are under heavy fire!": "نحن تحت نيران كثيفة!",
    "You are not good enough yet.": "لست جيدا بما يكفي بعد.",
    "Maybe you are not fit for this job.": "ربما لست مناسبا لهذه المهمة.",
    "Man down! Find that sniper!": "سقط رجل! اعثروا على ذلك القناص!",
    "Sniper in the hills! Take cover!": "قناص في التلال! احتموا!",
    "Mission failed. Fall back.": "فشلت المهمة. تراجع.",
    "We lost the valley. Mission failed.": "خسرنا الوادي. فشلت المهمة.",
    "There he is! I see him!": "ها هو! أراه!",
    "More hostiles coming in.": "المزيد من الأعداء قادمون.",
    "New wave on the ridge. Stay sharp.": "موجة جديدة على التلة. ابق متيقظا.",
    "Enemy reinforcements approaching.": "تعزيزات العدو تقترب.",
}
WORDS.update(RADIO)

# A pack's units by count, one and several.
UNITS = {
    "ROCKET": "صاروخ", "ROCKETS": "صواريخ",
    "MED KIT": "إسعاف", "MED KITS": "إسعافات",
    "AIR STRIKE": "غارة", "AIR STRIKES": "غارات",
}


def changer(word, arabic=None, mirror=False):
    """The language_changer of a caption: `arabic`, or the word's entry in WORDS."""
    texts = [word] * LANGUAGES
    texts[ARABIC_INDEX] = arabic if arabic is not None else WORDS[word]
    c = {"type": "language_changer", "texts": texts}
    if mirror:
        c["mirror"] = True
    return c


def captioned(value, size=28, align="center", color=None, mirror=False):
    """A caption's components: its text and, for a word in WORDS, its language entries."""
    from hud_layout import TEXT, text  # hud_layout reads this table too
    out = [text(value, size, align, color or TEXT)]
    if value in WORDS:
        out.append(changer(value, mirror=mirror))
    return out


def count_of(units, unit_one, unit_many):
    """A pack's caption ("3 ROCKETS") with its Arabic entry."""
    english = f"{units} {unit_one if units == 1 else unit_many}"
    arabic = f"{units} {UNITS[unit_one if units == 1 else unit_many]}"
    return english, arabic


def outputs():
    import content_files
    return {content_files.CONTENT / "ui_words.json": {
        "comment": "The interface's words by language, for the labels the game writes itself. "
                   "Written by tools/ui_words.py.",
        "languages": {str(ARABIC_INDEX): WORDS}}}


if __name__ == "__main__":
    import sys
    import content_files
    sys.exit(content_files.main(__doc__, outputs()))
