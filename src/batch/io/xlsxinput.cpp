#include "batch/io/xlsxinput.h"

#include "batch/engine/inputerror.h"
#include "common/numbers.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace kel::batch {

namespace {

// What a spreadsheet lets a cell hold; a shared string past it comes from
// no spreadsheet, only from a file made to fill the memory.
constexpr qsizetype cellTextLimit = 32767;
// Columns a sheet has (XFD).
constexpr int columnLimit = 16384;
// The parser holds a token whole: a run of character data, a comment, a
// CDATA section, a tag. Between the archive and the parser each is kept
// short (Trim), so what a part takes stays what its rows take.
constexpr qint64 runLimit = 1 << 16;
// A tag longer than this (names and attributes) is no spreadsheet's.
constexpr qint64 tagLimit = 1 << 20;
// Nor is an element nested this deep.
constexpr int depthLimit = 256;

// Between the archive and the parser, byte by byte:
// - drops the spaces and tabs of character data that is no element's text
//   (the indentation between rows, cells and runs, or a bomb of it); line
//   breaks stay, so the parser's line numbers stay the file's;
// - cuts a long run of character data with an empty comment, which the
//   readers' texts pass over, and a long CDATA section into two;
// - shortens a long comment or processing instruction, whose words no
//   reader uses;
// - refuses a DTD before the parser holds it, a tag too long, elements
//   nested too deep, and a part in UTF-16 (which no spreadsheet writes).
// A cut falls at a character's first byte, outside a reference and never
// between a CR and its LF.
class Trim {
public:
    enum Refusal { None, Dtd, Utf16, LongTag, Deep };

    // Appends what the parser gets of in to out; a refusal stops it.
    void feed(QByteArrayView in, QByteArray &out)
    {
        out.resize(in.size() + 12 * (in.size() / runLimit + 2));
        char *o = out.data();
        const char *p = in.data();
        const char *const end = p + in.size();
        for (; p != end && refusal_ == None; ++p) {
            const char c = *p;
            // Where a cut may fall: a character's first byte.
            const bool boundary = (c & 0xC0) != 0x80;
            switch (state_) {
            case Start:
                if (c == '\xFF' || c == '\xFE' || c == '\0') {
                    refusal_ = Utf16;
                    break;
                }
                state_ = Text;
                [[fallthrough]];
            case Text:
                if (c == '<') {
                    *o++ = c;
                    state_ = Open;
                    length_ = 1;
                    break;
                }
                if (!significant_ && (c == ' ' || c == '\t'))
                    break;
                if (run_ >= runLimit && !reference_ && boundary && c != '\n' && c != '&') {
                    o = put(o, "<!---->");
                    run_ = 0;
                }
                *o++ = c;
                ++run_;
                if (c == '&')
                    reference_ = true;
                else if (c == ';')
                    reference_ = false;
                break;
            case Open:
                *o++ = c;
                ++length_;
                name_.clear();
                if (c == '!') {
                    state_ = Bang;
                } else if (c == '?') {
                    state_ = Pi;
                    tail_ = 0;
                    length_ = 0;
                } else if (c == '/') {
                    state_ = Name;
                    endTag_ = true;
                } else {
                    state_ = Name;
                    endTag_ = false;
                    name_ += c;
                }
                break;
            case Name:
            case Attributes:
                *o++ = c;
                if (++length_ > tagLimit) {
                    refusal_ = LongTag;
                    break;
                }
                if (state_ == Name) {
                    if (c == '>') {
                        tagDone(false);
                    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/') {
                        state_ = Attributes;
                        quote_ = 0;
                        last_ = c;
                    } else if (name_.size() < 17) {
                        name_ += c;
                    }
                    break;
                }
                if (quote_) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '>') {
                    tagDone(last_ == '/');
                    break;
                }
                last_ = c;
                break;
            case Bang:
                *o++ = c;
                name_ += c;
                if (name_ == "--") {
                    state_ = Comment;
                    tail_ = 0;
                    length_ = 0;
                } else if (name_ == "[CDATA[") {
                    state_ = CData;
                    tail_ = 0;
                    length_ = 0;
                } else if (name_ == "DOCTYPE") {
                    refusal_ = Dtd;
                } else if (!QByteArrayView("--").startsWith(name_) && !QByteArrayView("[CDATA[").startsWith(name_)
                           && !QByteArrayView("DOCTYPE").startsWith(name_)) {
                    // No markup: the parser refuses it here.
                    state_ = Text;
                }
                break;
            case Comment:
            case Pi: {
                // Words no reader uses: past the limit, dropped up to the
                // end, which is written again.
                const char closing = state_ == Comment ? '-' : '?';
                const int needed = state_ == Comment ? 2 : 1;
                if (c == '>' && tail_ >= needed) {
                    if (dropping_)
                        o = put(o, state_ == Comment ? "-->" : "?>");
                    else
                        *o++ = c;
                    dropping_ = false;
                    state_ = Text;
                    run_ = 0;
                    break;
                }
                if (!dropping_ && ++length_ > runLimit && boundary && c != closing && tail_ == 0)
                    dropping_ = true;
                if (!dropping_)
                    *o++ = c;
                tail_ = c == closing ? tail_ + 1 : 0;
                break;
            }
            case CData:
                if (c == '>' && tail_ >= 2) {
                    *o++ = c;
                    state_ = Text;
                    run_ = 0;
                    break;
                }
                // Text: two sections hold it as one did.
                if (++length_ > runLimit && boundary && c != ']' && c != '\n' && tail_ == 0) {
                    o = put(o, "]]><![CDATA[");
                    length_ = 0;
                }
                *o++ = c;
                tail_ = c == ']' ? tail_ + 1 : 0;
                break;
            }
        }
        out.truncate(o - out.constData());
    }

    Refusal refusal() const { return refusal_; }

private:
    static char *put(char *o, const char *s)
    {
        const std::size_t n = std::strlen(s);
        std::memcpy(o, s, n);
        return o + n;
    }

    void tagDone(bool selfClosing)
    {
        state_ = Text;
        run_ = 0;
        reference_ = false;
        if (!endTag_ && !selfClosing && ++depth_ > depthLimit)
            refusal_ = Deep;
        else if (endTag_)
            --depth_;
        const qsizetype colon = name_.lastIndexOf(':');
        const QByteArrayView local = QByteArrayView(name_).sliced(colon + 1);
        significant_ = !endTag_ && !selfClosing && (local == "t" || local == "v" || local == "f");
    }

    enum State { Start, Text, Open, Name, Attributes, Bang, Comment, CData, Pi };
    State state_ = Start;
    Refusal refusal_ = None;
    bool significant_ = false;
    bool reference_ = false;
    bool endTag_ = false;
    bool dropping_ = false;
    char quote_ = 0;
    char last_ = 0;
    int tail_ = 0;
    int depth_ = 0;
    qint64 run_ = 0;
    qint64 length_ = 0;
    QByteArray name_;
};

} // namespace

QString resolvePartTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl/");
    while (t.startsWith(QStringLiteral("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base + t;
}

namespace {

bool isXmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

QString formulaProblem(const QString &reference)
{
    return QStringLiteral("buňka ") + reference
           + QStringLiteral(" obsahuje vzorec bez spočtené hodnoty; otevřete a uložte soubor v tabulkovém programu.");
}

QString dateProblem(const QString &reference)
{
    return QStringLiteral("buňka ") + reference
           + QStringLiteral(" obsahuje datum (nebo čas), ne číslo; zapište do ní číslo znovu, s desetinnou čárkou "
                            "(např. 14,5), a nastavte jí formát Číslo.");
}

QString errorValueProblem(const QString &reference, const QString &value)
{
    return QStringLiteral("buňka ") + reference + QStringLiteral(" obsahuje chybovou hodnotu „") + value
           + QStringLiteral("“; opravte vzorec v tabulkovém programu.");
}

QString badNumberProblem(const QString &reference, const QString &value)
{
    return QStringLiteral("buňka ") + reference + QStringLiteral(" má podle souboru obsahovat číslo, ale obsahuje „")
           + value.left(40) + (value.size() > 40 ? QStringLiteral("…") : QString()) + QStringLiteral("“.");
}

} // namespace

// One part of the archive, parsed as it inflates, with the refusals every
// part has.
class XlsxSource::Part {
public:
    Part(const QString &file, ZipReader &zip, const QString &name, bool sheet)
        : file_(file), zip_(zip), name_(name), sheet_(sheet)
    {
        zip_.open(name);
    }
    ~Part()
    {
        // A part left early (the run cancelled, a failure) is closed
        // without its checksum mattering.
        try {
            zip_.close();
        } catch (const InputError &) {
        }
    }
    Part(const Part &) = delete;
    Part &operator=(const Part &) = delete;

    QXmlStreamReader &xml() { return xml_; }

    QXmlStreamReader::TokenType next()
    {
        while (true) {
            const QXmlStreamReader::TokenType t = xml_.readNext();
            if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const QByteArray more = zip_.readSome();
                if (more.isEmpty()) {
                    zip_.close();
                    fail((sheet_ ? QStringLiteral("list") : QStringLiteral("část"))
                         + QStringLiteral(" končí předčasně; soubor je zkrácený."));
                }
                trim_.feed(more, fed_);
                xml_.addData(fed_);
                refuse();
                continue;
            }
            if (t == QXmlStreamReader::DTD)
                fail(dtdRefused());
            if (t == QXmlStreamReader::EntityReference)
                fail(QStringLiteral("obsahuje odkaz na entitu, který se nerozvíjí."));
            if (xml_.hasError())
                fail(xml_.errorString());
            if (t == QXmlStreamReader::EndDocument)
                zip_.close();
            return t;
        }
    }

    // Skips the current element, whatever it holds.
    void skipElement()
    {
        int depth = 1;
        while (depth > 0) {
            const QXmlStreamReader::TokenType t = next();
            if (t == QXmlStreamReader::StartElement)
                ++depth;
            else if (t == QXmlStreamReader::EndElement)
                --depth;
        }
    }

    // The characters of the current element, which holds no other.
    QString text()
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            const QXmlStreamReader::TokenType t = next();
            if (t == QXmlStreamReader::StartElement)
                ++depth;
            else if (t == QXmlStreamReader::EndElement)
                --depth;
            else if (t == QXmlStreamReader::Characters && depth == 1)
                text += xml_.text();
        }
        return text;
    }

    // The text of a string item (<si> or <is>): its <t> texts, runs joined,
    // phonetic runs left out, decoded; past limit characters (when given) a
    // failure naming what. A <t> keeps every space, xml:space="preserve" or
    // not, as LibreOffice and openpyxl read it (Excel is said to trim the
    // ends of a text without it; Excel, LibreOffice and openpyxl all write
    // it on such a text). Whitespace between the runs is no text.
    QString richText(qsizetype limit, const QString &what)
    {
        QString text;
        int depth = 1, phonetic = 0;
        bool inText = false;
        while (depth > 0) {
            const QXmlStreamReader::TokenType t = next();
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (xml_.name() == u"rPh")
                    ++phonetic;
                else if (xml_.name() == u"t")
                    inText = phonetic == 0;
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
                if (xml_.name() == u"rPh")
                    --phonetic;
                inText = false;
            } else if (t == QXmlStreamReader::Characters && inText) {
                text += xml_.text();
                // Before decoding, an _xHHHH_ escape is seven characters
                // for one.
                if (limit >= 0 && text.size() > 7 * limit)
                    fail(tooLong(what, limit));
            }
        }
        QString decoded = decodeXstring(text);
        if (limit >= 0 && decoded.size() > limit)
            fail(tooLong(what, limit));
        return decoded;
    }

    // What the filter refused, said where the parser got to.
    void refuse()
    {
        const Trim::Refusal r = trim_.refusal();
        if (r == Trim::None)
            return;
        // The parser takes what came before, for its line.
        for (QXmlStreamReader::TokenType t = xml_.readNext();
             t != QXmlStreamReader::Invalid && t != QXmlStreamReader::EndDocument && !xml_.hasError();
             t = xml_.readNext()) {
        }
        if (r == Trim::Dtd)
            fail(dtdRefused());
        if (r == Trim::Utf16)
            fail(QStringLiteral("část je v kódování UTF-16, které tabulkové programy nepíší; soubor se nečte."));
        if (r == Trim::LongTag)
            fail(QStringLiteral("obsahuje značku delší než ") + QString::number(tagLimit >> 20)
                 + QStringLiteral(" MB; soubor se nečte (je poškozený, nebo nepochází z tabulkového programu)."));
        fail(QStringLiteral("má prvky vnořené hlouběji než ") + QString::number(depthLimit)
             + QStringLiteral(" úrovní; soubor se nečte (je poškozený, nebo nepochází z tabulkového programu)."));
    }

    static QString dtdRefused()
    {
        return QStringLiteral("obsahuje definici typu dokumentu (DTD), která se z bezpečnostních důvodů nečte.");
    }

    [[noreturn]] void fail(const QString &what) const
    {
        throw InputError(QStringLiteral("Soubor „") + file_ + QStringLiteral("“, část ") + name_
                         + QStringLiteral(", řádek ") + QString::number(xml_.lineNumber()) + QStringLiteral(": ")
                         + what);
    }

private:
    static QString tooLong(const QString &what, qsizetype limit)
    {
        return what + QStringLiteral(" je delší než ") + QString::number(limit)
               + QStringLiteral(" znaků, víc tabulkový program do buňky nedovolí; soubor se nečte (je poškozený, "
                                "nebo nepochází z tabulkového programu).");
    }

    QString file_;
    ZipReader &zip_;
    QString name_;
    bool sheet_;
    QXmlStreamReader xml_;
    Trim trim_;
    QByteArray fed_;
};

int columnOfReference(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else
            break;
        if (column > columnLimit)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

QString cellReference(int column, qint64 row)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row);
}

std::optional<QString> numberCellText(QStringView text, QChar decimalSeparator)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isXmlSpace(text[from]))
        ++from;
    while (to > from && isXmlSpace(text[to - 1]))
        --to;
    // No spreadsheet writes a longer number; the digits of the smallest
    // subnormal are the longest plain form of a double.
    if (to == from || to - from > 400)
        return std::nullopt;
    std::string s;
    s.reserve(std::size_t(to - from));
    bool exponent = false;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        // Digits, a sign, a point and an exponent only: no "inf", "nan"
        // or hexadecimal.
        if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            return std::nullopt;
        exponent = exponent || c == u'e' || c == u'E';
        s += char(c);
    }
    const char *first = s.data();
    const char *const last = s.data() + s.size();
    if (*first == '+')
        ++first;
    double value = 0;
    const std::from_chars_result r = std::from_chars(first, last, value);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(value))
        return std::nullopt;

    // The shortest digits, from the scientific form: d.ddde[+-]x.
    char buffer[64];
    const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, std::size_t(w.ptr - buffer));
    const std::size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int power = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), power);

    const double magnitude = std::fabs(value);
    const bool plain = !exponent || magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    const auto n = int(digits.size());
    std::string out = negative ? "-" : "";
    if (!plain) {
        out += digits[0];
        if (n > 1)
            out += '.' + digits.substr(1);
        out += 'E' + std::to_string(power);
    } else if (power >= n - 1) {
        out += digits + std::string(std::size_t(power - (n - 1)), '0');
    } else if (power >= 0) {
        out += digits.substr(0, std::size_t(power + 1)) + '.' + digits.substr(std::size_t(power + 1));
    } else {
        out += "0." + std::string(std::size_t(-power - 1), '0') + digits;
    }
    QString result = QString::fromLatin1(out.data(), qsizetype(out.size()));
    if (decimalSeparator != u'.')
        result.replace(u'.', decimalSeparator);
    return result;
}

bool isDateFormat(int numFmtId, const std::optional<QString> &code)
{
    if (!code)
        return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36)
               || (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58);
    const QString &f = *code;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const char16_t c = f[i].unicode();
        if (c == u'"') {
            // A quoted literal.
            const qsizetype close = f.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // An escaped character, a space as wide as one, a fill.
            ++i;
        } else if (c == u'[') {
            // A colour, a condition, a locale - or an elapsed time.
            const qsizetype close = f.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            const QStringView inside = QStringView(f).mid(i + 1, close - i - 1);
            bool elapsed = !inside.isEmpty();
            for (QChar x : inside)
                elapsed = elapsed && QStringView(u"hHmMsS").contains(x);
            if (elapsed)
                return true;
            i = close;
        } else if (QStringView(u"dDmMyYhHsS").contains(QChar(c))) {
            return true;
        }
    }
    return false;
}

QString decodeXstring(QStringView text)
{
    if (!text.contains(u"_x"))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int value = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int d = hexDigitValue(text[i + k].unicode());
                hex = d >= 0;
                value = value * 16 + d;
            }
            if (hex) {
                out += QChar(char16_t(value));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

XlsxSource::XlsxSource(const QString &path, Convention convention, qint64 entryLimit)
    : path_(path), convention_(convention), zip_(path, entryLimit)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (!zip_.has(workbookPart))
        throw InputError(QStringLiteral("Soubor „") + path_
                         + QStringLiteral("“: archiv neobsahuje sešit (xl/workbook.xml); není to soubor XLSX."));

    // The sheets in workbook order, with their relation ids.
    QList<std::pair<QString, QString>> sheets;
    {
        Part r(path_, zip_, workbookPart, false);
        while (r.next() != QXmlStreamReader::EndDocument)
            if (r.xml().isStartElement() && r.xml().name() == u"sheet") {
                const QXmlStreamAttributes a = r.xml().attributes();
                QString id;
                for (const QXmlStreamAttribute &attr : a)
                    if (attr.name() == u"id")
                        id = attr.value().toString();
                sheets.append({a.value(QStringLiteral("name")).toString(), id});
            }
    }
    if (sheets.isEmpty())
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“: sešit nemá žádný list."));
    std::pair<QString, QString> chosen = sheets.front();
    for (const auto &s : sheets)
        if (s.first == u"Obce")
            chosen = s;
    sheetName_ = chosen.first;

    // The sheet's part, and those of the shared strings and the styles.
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPart = QStringLiteral("xl/styles.xml");
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip_.has(relsPart)) {
        Part r(path_, zip_, relsPart, false);
        while (r.next() != QXmlStreamReader::EndDocument) {
            if (!r.xml().isStartElement() || r.xml().name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = r.xml().attributes();
            const QString target = resolvePartTarget(a.value(QStringLiteral("Target")).toString());
            const QStringView type = a.value(QStringLiteral("Type"));
            if (a.value(QStringLiteral("Id")) == chosen.second)
                sheetPart_ = target;
            else if (type.endsWith(u"/sharedStrings"))
                sharedPart = target;
            else if (type.endsWith(u"/styles"))
                stylesPart = target;
        }
    }
    if (sheetPart_.isEmpty())
        sheetPart_ = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip_.has(sheetPart_))
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“: v archivu chybí list „")
                         + sheetName_ + QStringLiteral("“ (") + sheetPart_ + QStringLiteral(")."));

    if (zip_.has(sharedPart))
        readSharedStrings(sharedPart);
    if (zip_.has(stylesPart))
        readStyles(stylesPart);
    sheet_ = std::make_unique<Part>(path_, zip_, sheetPart_, true);
}

XlsxSource::~XlsxSource() = default;

void XlsxSource::readSharedStrings(const QString &part)
{
    Part r(path_, zip_, part, false);
    while (r.next() != QXmlStreamReader::EndDocument)
        if (r.xml().isStartElement() && r.xml().name() == u"si") {
            sharedText_ += r.richText(cellTextLimit, QStringLiteral("Sdílený text č. ")
                                                         + QString::number(sharedEnds_.size()));
            sharedEnds_.push_back(sharedText_.size());
        }
}

QString XlsxSource::sharedString(qsizetype index) const
{
    const qsizetype from = index == 0 ? 0 : sharedEnds_[std::size_t(index - 1)];
    return sharedText_.mid(from, sharedEnds_[std::size_t(index)] - from);
}

void XlsxSource::readStyles(const QString &part)
{
    // The custom number formats and each cell format's number format; the
    // formats of cell styles (cellStyleXfs) and of conditional formats
    // (dxfs) are no cell's.
    QHash<int, QString> codes;
    std::vector<int> formats;
    {
        Part r(path_, zip_, part, false);
        int depth = 0;
        QString sectionName;
        while (true) {
            const QXmlStreamReader::TokenType t = r.next();
            if (t == QXmlStreamReader::EndDocument)
                break;
            QXmlStreamReader &x = r.xml();
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 2)
                    sectionName = x.name().toString();
                const QXmlStreamAttributes a = x.attributes();
                if (depth == 3 && sectionName == u"numFmts" && x.name() == u"numFmt")
                    codes.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                 a.value(QStringLiteral("formatCode")).toString());
                else if (depth == 3 && sectionName == u"cellXfs" && x.name() == u"xf")
                    formats.push_back(a.value(QStringLiteral("numFmtId")).toInt());
            } else if (t == QXmlStreamReader::EndElement) {
                if (depth == 2)
                    sectionName.clear();
                --depth;
            }
        }
    }
    dateFormats_.reserve(formats.size());
    for (const int id : formats) {
        const auto code = codes.constFind(id);
        dateFormats_.push_back(isDateFormat(id, code == codes.cend() ? std::nullopt : std::optional(*code)));
    }
}

void XlsxSource::readCell(QStringList &record, qint64 rowNumber)
{
    QXmlStreamReader &xml = sheet_->xml();
    const QXmlStreamAttributes a = xml.attributes();
    const QString type = a.value(QStringLiteral("t")).toString();
    int column = columnOfReference(a.value(QStringLiteral("r")));
    if (column < 0)
        column = int(record.size());
    if (column >= columnLimit)
        sheet_->fail(QStringLiteral("řádek ") + QString::number(rowNumber) + QStringLiteral(" má víc než ")
                     + QString::number(columnLimit) + QStringLiteral(" buněk, víc list mít nemůže."));
    bool styleOk = false;
    const qsizetype style = a.value(QStringLiteral("s")).toLongLong(&styleOk);
    const bool dateStyle = styleOk && style >= 0 && style < qsizetype(dateFormats_.size())
                           && dateFormats_[std::size_t(style)];

    QString value, inlineText;
    bool formula = false, hasValue = false, hasInline = false;
    while (true) {
        const QXmlStreamReader::TokenType t = sheet_->next();
        if (t == QXmlStreamReader::EndElement)
            break;
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"v") {
            value = sheet_->text();
            hasValue = true;
        } else if (xml.name() == u"is") {
            inlineText = sheet_->richText(-1, {});
            hasInline = true;
        } else {
            formula = formula || xml.name() == u"f";
            sheet_->skipElement();
        }
    }

    const QString reference = cellReference(column, rowNumber);
    QString text, problem;
    // A formula's cached value is missing when there is no <v>, and for
    // anything but text when it is empty: LibreOffice and Excel write a
    // formula's empty text as t="str" with <v></v>; openpyxl writes <v></v>
    // with no type, having computed nothing.
    const bool noValue = !hasValue || (value.isEmpty() && type != u"str");
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= qsizetype(sharedEnds_.size()))
            sheet_->fail(QStringLiteral("buňka ") + reference
                         + QStringLiteral(" odkazuje na neexistující sdílený text."));
        text = sharedString(index);
    } else if (type == u"inlineStr" || hasInline) {
        text = inlineText;
    } else if (formula && noValue) {
        problem = formulaProblem(reference);
    } else if (type == u"str") {
        text = decodeXstring(value);
    } else if (type == u"b") {
        text = value.trimmed();
    } else if (type == u"e") {
        text = value.trimmed();
        problem = errorValueProblem(reference, text);
    } else if (type == u"d") {
        text = value.trimmed();
        problem = dateProblem(reference);
    } else if (type.isEmpty() || type == u"n") {
        if (hasValue && !value.isEmpty()) {
            if (const std::optional<QString> number = numberCellText(value, separatorOf(convention_))) {
                text = *number;
                if (dateStyle)
                    problem = dateProblem(reference);
            } else {
                text = value;
                problem = badNumberProblem(reference, value);
            }
        }
    } else {
        text = value;
    }

    while (record.size() < column)
        record.append(QString());
    if (record.size() == column) {
        record.append(text);
    } else {
        // A cell given twice: the later one holds.
        record[column] = text;
        problems_.removeIf([column](const CellProblem &p) { return p.index == column; });
    }
    if (!problem.isEmpty())
        problems_.append({column, problem});
}

bool XlsxSource::next(QStringList &record, qint64 &rowNumber)
{
    record.clear();
    problems_.clear();
    if (sheetDone_)
        return false;
    while (true) {
        const QXmlStreamReader::TokenType t = sheet_->next();
        QXmlStreamReader &xml = sheet_->xml();
        if (t == QXmlStreamReader::EndDocument
            || (t == QXmlStreamReader::EndElement && xml.name() == u"sheetData")) {
            sheetDone_ = true;
            sheet_.reset();
            return false;
        }
        if (t != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const QStringView r = xml.attributes().value(QStringLiteral("r"));
        rowNumber = r.isEmpty() ? lastRow_ + 1 : r.toLongLong();
        lastRow_ = rowNumber;
        // The cells of the row, at their columns.
        while (true) {
            const QXmlStreamReader::TokenType u = sheet_->next();
            if (u == QXmlStreamReader::EndElement)
                break;
            if (u != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"c")
                readCell(record, rowNumber);
            else
                sheet_->skipElement();
        }
        if (header_) {
            // The header must read as the planner typed it.
            header_ = false;
            if (!problems_.isEmpty())
                throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“, list „") + sheetName_
                                 + QStringLiteral("“, záhlaví: ") + problems_.front().message);
        }
        return true;
    }
}

double XlsxSource::progress() const
{
    return zip_.entrySize() > 0 ? double(zip_.entryProgress()) / double(zip_.entrySize()) : 0.0;
}

} // namespace kel::batch
