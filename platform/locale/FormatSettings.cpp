/*
 * Supplies date and time conventions, either from a fixed United States table or from a Qt locale.
 * For a locale, settingsOf fetches the patterns and names, pictureFromPattern rewrites the
 * patterns in the syntax of formatDateTime, and toAnsi converts the resulting text.
 * settingsOrFallback chooses the table when Qt reports the C language. The table and the system
 * settings are built on first use and shared by reference, while a named locale is worked out anew
 * on each call.
 */
#include "platform/locale/FormatSettings.h"

#include "platform/core/TextCodec.h"

#include <QLocale>
#include <QString>

#include <algorithm>

namespace platform {

namespace {

std::string toAnsi(const QString& text) {
    QString plain = text;
    // Recent locale data puts narrow and thin no-break spaces before AM/PM; the ANSI code page
    // has neither, and a plain space is what they stand for.
    plain.replace(QChar(0x202F), QChar(' ')).replace(QChar(0x2009), QChar(' '));
    return utf8ToAnsi(plain.toStdString());
}

bool isPatternLetter(QChar c) {
    // ASCII letters only, so accented and non-Latin letters in a pattern count as literal text.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A picture of our formatter that writes what the locale library's `pattern` writes. Literal
// text is quoted, so that it is never taken for a specifier or a separator.
QString pictureFromPattern(const QString& pattern) {
    // Literal text is gathered until the next specifier or the end, so neighbouring pieces share
    // one pair of quotes. The pattern dd.MM.yy becomes dd"."mm"."yy.
    QString picture;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            const QChar quote = literal.contains(u'"') ? u'\'' : u'"';
            picture += quote + literal + quote;
            literal.clear();
        }
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Quoted text; two quotes stand for one.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern[j] == u'\'') {
                literal += u'\'';
                i = j + 1;
                continue;
            }
            // Copies up to the closing quote, turning a doubled quote into one: 'o''clock' gives
            // o'clock. If the closing quote is missing, j stops at the end and the outer loop
            // finishes.
            while (j < pattern.size()) {
                if (pattern[j] == u'\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
                        literal += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern[j++];
            }
            i = j + 1;
            continue;
        }
        if (!isPatternLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        // Runs are compared with case, because "M" is the month and "m" the minutes in Qt
        // patterns.
        qsizetype count = 1;
        while (i + count < pattern.size() && pattern[i + count] == c) {
            ++count;
        }
        QString specifier;
        switch (c.unicode()) {
        case u'd':
            // Capped at four, since five or more letters would name a whole date picture in
            // formatDateTime.
            specifier = QString(std::min<qsizetype>(count, 4), u'd');
            break;
        case u'M':
            specifier = QString(std::min<qsizetype>(count, 4), u'm');
            break;
        case u'y':
            specifier = count >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            break;
        case u'h':
        case u'H':
            // Both letters become "h": the formatter picks the twelve-hour clock from the presence
            // of an am/pm specifier, not from the case of the letter.
            specifier = count >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
            break;
        case u'm':
            // Minutes become "n", which means minutes everywhere, while "m" does so only after an
            // hour.
            specifier = count >= 2 ? QStringLiteral("nn") : QStringLiteral("n");
            break;
        case u's':
            specifier = count >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            break;
        case u'z':
            specifier = count >= 2 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case u'A':
        case u'a':
            specifier = QStringLiteral("ampm");
            // Qt writes this specifier as "AP" or "A"; a following "P" is consumed too, or it
            // would end up as literal text.
            if (i + count < pattern.size() &&
                (pattern[i + count] == u'P' || pattern[i + count] == u'p')) {
                ++count;
            }
            break;
        case u't':
            // The time zone: the platform's time pictures have none, so it is left out together
            // with the blank that separates it.
            if (literal.endsWith(u' ')) {
                // In "HH:mm:ss t" the pending literal is the blank before the zone. Removing it
                // leaves hh":"nn":"ss with nothing trailing.
                literal.chop(1);
            }
            break;
        default:
            literal += QString(count, c);
            break;
        }
        // A time zone or an unknown letter has no specifier, so the literal stays open and the
        // text that follows joins it.
        if (!specifier.isEmpty()) {
            flushLiteral();
            picture += specifier;
        }
        i += count;
    }
    flushLiteral();
    return picture;
}

// The first separator character of a date or time pattern, outside quoted text.
std::string separatorOf(const QString& pattern, const char* fallback) {
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'') {
            // A doubled quote flips the flag twice and so leaves the state as it was.
            quoted = !quoted;
        } else if (!quoted && !isPatternLetter(c) && !c.isSpace()) {
            return toAnsi(QString(c));
        }
    }
    return fallback;
}

FormatSettings settingsOf(const QLocale& locale) {
    FormatSettings settings;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    settings.shortDateFormat = toAnsi(pictureFromPattern(shortDate));
    settings.longDateFormat = toAnsi(pictureFromPattern(locale.dateFormat(QLocale::LongFormat)));
    settings.shortTimeFormat = toAnsi(pictureFromPattern(shortTime));
    settings.longTimeFormat = toAnsi(pictureFromPattern(locale.timeFormat(QLocale::LongFormat)));
    // The converted pictures carry their separators as quoted text, so these two fields matter for
    // pictures with a bare "/" or ":". "dd.MM.yy" gives ".", and "/" is used if the pattern has no
    // separator.
    settings.dateSeparator = separatorOf(shortDate, "/");
    settings.timeSeparator = separatorOf(shortTime, ":");
    settings.timeAMString = toAnsi(locale.amText());
    settings.timePMString = toAnsi(locale.pmText());
    for (int month = 1; month <= 12; ++month) {
        const auto index = static_cast<std::size_t>(month - 1);
        settings.shortMonthNames[index] = toAnsi(locale.monthName(month, QLocale::ShortFormat));
        settings.longMonthNames[index] = toAnsi(locale.monthName(month, QLocale::LongFormat));
    }
    // The locale library counts Monday as day 1 and Sunday as day 7.
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day;
        const auto index = static_cast<std::size_t>(day);
        settings.shortDayNames[index] = toAnsi(locale.dayName(qtDay, QLocale::ShortFormat));
        settings.longDayNames[index] = toAnsi(locale.dayName(qtDay, QLocale::LongFormat));
    }
    return settings;
}

FormatSettings settingsOrFallback(const QLocale& locale) {
    // Qt also falls back to the C locale for a name it cannot resolve, so this test covers unknown
    // names too.
    if (locale.language() == QLocale::C) {
        return enUsFormatSettings();
    }
    return settingsOf(locale);
}

} // namespace

const FormatSettings& enUsFormatSettings() {
    // The values follow the member order of FormatSettings. Many members are plain strings, so a
    // changed order there would still compile but mix them up.
    static const FormatSettings settings{
        "M/d/yyyy",
        "dddd, MMMM d, yyyy",
        "h:mm AMPM",
        "h:mm:ss AMPM",
        "/",
        ":",
        "AM",
        "PM",
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December"},
        {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    };
    return settings;
}

FormatSettings formatSettingsForLocale(std::string_view localeName) {
    return settingsOrFallback(
        QLocale(QString::fromUtf8(localeName.data(), static_cast<qsizetype>(localeName.size()))));
}

const FormatSettings& systemFormatSettings() {
    static const FormatSettings settings = settingsOrFallback(QLocale::system());
    return settings;
}

} // namespace platform
