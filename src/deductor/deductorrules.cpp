/*
 * Validates a deductor's details before a save and converts between stored codes and list
 * positions. validateDeductor runs numbered checks over a Boxes snapshot in a fixed order and
 * stops at the first failure, whose Finding carries the message, its look, the control to focus
 * and the panel to show. It calls the two panel checks on the way and keeps their own step numbers
 * in the result. The conversions depend on the order of the fixed lists, so moving an entry
 * changes what a stored code means.
 */
#include "deductorrules.h"

#include "main/routines.h"
#include "platform/text.h"

#include <algorithm>

namespace amendara::deductor {

using platform::ui::Critical;
using platform::ui::Exclamation;
using platform::ui::Information;
using platform::ui::MsgIcon;
using platform::ui::NoIcon;

namespace {

const QString kFormivo = QStringLiteral("Formivo");

using platform::isAsciiDigit;

// Plain A to Z only; lower-case and accented letters are refused.
bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// True when `text` has at least one digit from `pos` on, and moves `pos` past them.
bool skipDigits(const QString &text, qsizetype &pos)
{
    const qsizetype start = pos;
    while (pos < text.size() && isAsciiDigit(text.at(pos)))
        ++pos;
    return pos > start;
}

// The quick e-mail test: no blank or caret, an "@", and a "." at or after it.
bool passesQuickEmailTest(const QString &trimmed)
{
    if (trimmed.contains(u' ') || trimmed.contains(u'^'))
        return false;
    const qsizetype at = trimmed.indexOf(u'@');
    return at >= 0 && trimmed.indexOf(u'.', at) >= 0;
}

// Packs one failure. The checks report success by returning a default Finding instead.
Finding fail(int check, const QString &message, MsgIcon icon, const QString &title, const QString &focus,
             Panel show = Panel::None)
{
    Finding f;
    f.check = check;
    f.message = message;
    f.icon = icon;
    f.title = title;
    f.focus = focus;
    f.show = show;
    return f;
}

// A panel check's failure as a step of the save-time validation.
Finding asCheck(int check, const Finding &panel)
{
    Finding f = panel;
    // The panel's own number moves to step and the outer number takes its place. Step 7 of the
    // government panel thus comes out as check 32, step 7, with its message, icon and focus
    // unchanged.
    f.step = panel.check;
    f.check = check;
    return f;
}

} // namespace

// --- Code lists ------------------------------------------------------------------------------------------

const QList<Category> &categories()
{
    // Boxes::status is an index into this list, so the order must match the status choices offered
    // to the user. Each letter appears once, which lets categoryIndexOf stop at its first match.
    static const QList<Category> list = {
        { QStringLiteral("Central Government"), u'A' },
        { QStringLiteral("State Government"), u'S' },
        { QStringLiteral("Statutory body (Central Govt.)"), u'D' },
        { QStringLiteral("Statutory body (State Govt.)"), u'E' },
        { QStringLiteral("Autonomous body (Central Govt.)"), u'G' },
        { QStringLiteral("Autonomous body (State Govt.)"), u'H' },
        { QStringLiteral("Local Authority (Central Govt.)"), u'L' },
        { QStringLiteral("Local Authority (State Govt.)"), u'N' },
        { QStringLiteral("Company"), u'K' },
        { QStringLiteral("Branch / Division of Company"), u'M' },
        { QStringLiteral("Association of Person (AOP)"), u'P' },
        { QStringLiteral("Association of Person (Trust)"), u'T' },
        { QStringLiteral("Artificial Juridical Person"), u'J' },
        { QStringLiteral("Body of Individuals"), u'B' },
        { QStringLiteral("Individual/HUF"), u'Q' },
        { QStringLiteral("Firm"), u'F' },
    };
    return list;
}

int categoryIndexOf(const QString &letter)
{
    // Exactly one letter is looked up, in either case: "K" and "k" both give 8, Company. An empty
    // or longer text gives -1, as does a letter not in the list.
    if (letter.size() != 1)
        return -1;
    const QChar wanted = letter.at(0).toUpper();
    const QList<Category> &list = categories();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).letter == wanted)
            return i;
    }
    return -1;
}

const QStringList &stateNames()
{
    // A state's stored code is its position counted from 1, so DELHI, the ninth entry, is code 9.
    // The NRI entry must stay last, because the conversions below find it by that place and store
    // it as 99. A new state inserted before it leaves the earlier codes alone.
    static const QStringList names = {
        QStringLiteral("ANDAMAN AND NICOBAR ISLANDS"),
        QStringLiteral("ANDHRA PRADESH"),
        QStringLiteral("ARUNACHAL PRADESH"),
        QStringLiteral("ASSAM"),
        QStringLiteral("BIHAR"),
        QStringLiteral("CHANDIGARH"),
        QStringLiteral("DADRA & NAGAR HAVELI"),
        QStringLiteral("DAMAN & DIU"),
        QStringLiteral("DELHI"),
        QStringLiteral("GOA"),
        QStringLiteral("GUJARAT"),
        QStringLiteral("HARYANA"),
        QStringLiteral("HIMACHAL PRADESH"),
        QStringLiteral("JAMMU & KASHMIR"),
        QStringLiteral("KARNATAKA"),
        QStringLiteral("KERALA"),
        QStringLiteral("LAKHSWADEEP"),
        QStringLiteral("MADHYA PRADESH"),
        QStringLiteral("MAHARASHTRA"),
        QStringLiteral("MANPUR"),
        QStringLiteral("MEGHALAYA"),
        QStringLiteral("MIZORAM"),
        QStringLiteral("NAGALAND"),
        QStringLiteral("ORISSA"),
        QStringLiteral("PONDICHERRY"),
        QStringLiteral("PUNJAB"),
        QStringLiteral("RAJASTHAN"),
        QStringLiteral("SIKKIM"),
        QStringLiteral("TAMILNADU"),
        QStringLiteral("TRIPURA"),
        QStringLiteral("UTTAR PRADESH"),
        QStringLiteral("WEST BENGAL"),
        QStringLiteral("CHHATTISHGARH"),
        QStringLiteral("UTTARANCHAL"),
        QStringLiteral("JHARKHAND"),
        QStringLiteral("TELANGANA"),
        QStringLiteral("LADAKH"),
        QStringLiteral("99-FOR NRI"),
    };
    return names;
}

bool inSet(const QString &letter, const QString &set)
{
    // A case-sensitive substring test: a single letter is looked for among the letters of the set,
    // and an empty text counts as contained in it.
    return set.contains(letter);
}

// --- Stored codes and list positions ---------------------------------------------------------------------

int leadingNumber(const QString &code)
{
    // Far past every list, and an int whatever the text.
    return int(std::min<qint64>(platform::leadingNumber(code), 1000000));
}

int stateIndexForCode(const QString &code)
{
    const int count = int(stateNames().size());
    // The NRI code is handled before the range test, which would refuse 99 in a list of 38. It
    // selects index 37, while an ordinary code such as 9 selects index 8.
    if (code == QLatin1String("99"))
        return count - 1;
    // A code with no position in the list (0, above 38) selects nothing.
    const int position = leadingNumber(code);
    return position >= 1 && position <= count ? position - 1 : -1;
}

QString stateCodeForIndex(int index)
{
    // No selection is stored as "0", which stateIndexForCode reads back as -1.
    if (index < 0)
        return QStringLiteral("0");
    if (index == stateNames().size() - 1)
        return QStringLiteral("99");
    // The number is written without padding: index 8 becomes "9".
    return QString::number(index + 1);
}

// This list has a blank entry at 0, so here the code is the index itself: 9 stays 9, where
// stateIndexForCode gives 8. Zero means no state. A number beyond the state list gives -1, and 99
// has no special meaning here.
int stateGovtIndexForCode(const QString &code)
{
    const int position = leadingNumber(code);
    return position <= stateNames().size() ? position : -1;
}

int ministryIndexForCode(const QVariant &code)
{
    // A null code means that no ministry was stored and selects entry 0, which ministryChosen
    // treats as none.
    if (code.isNull())
        return 0;
    const QString text = code.toString();
    if (text == QLatin1String("99"))
        return kOthersIndex;
    const int position = leadingNumber(text);
    // Apart from 99, the stored number is the list position, up to the entry for other ministries;
    // a larger one selects nothing.
    return position <= kOthersIndex ? position : -1;
}

QString ministryCodeFor(int index)
{
    // The reverse of ministryIndexForCode. No choice gives an empty text rather than a null one,
    // the entry for others gives "99", and the remaining indexes are padded to two digits, so 7
    // becomes "07".
    if (index < 1)
        return QStringLiteral("");
    if (index == kOthersIndex)
        return QStringLiteral("99");
    return QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
}

// --- Snapshot --------------------------------------------------------------------------------------------

QString *Boxes::text(QLatin1StringView key)
{
    // Maps a field key to the member that holds it. The result points into this snapshot, so a
    // caller can read or change the value through it while the snapshot lives. Keys must match
    // exactly, letter case included, and an unknown one ends in a null pointer. The key TANRegNo
    // leads to the responsible person's PAN.
    static const std::pair<const char *, QString Boxes::*> members[] = {
        { "coname", &Boxes::coName },
        { "branch", &Boxes::branch },
        { "pin", &Boxes::pin },
        { "Coemailid", &Boxes::email },
        { "Costdcode", &Boxes::stdCd },
        { "Cotelno", &Boxes::phone },
        { "pan", &Boxes::pan },
        { "GSTN", &Boxes::gstn },
        { "person", &Boxes::person },
        { "desig", &Boxes::desig },
        { "ppin", &Boxes::ppin },
        { "pemailid", &Boxes::pemail },
        { "pstdcode", &Boxes::pstdCd },
        { "ptelno", &Boxes::pphone },
        { "PMobileNo", &Boxes::mobile },
        { "PAOCode", &Boxes::paoCode },
        { "DDOCode", &Boxes::ddoCode },
        { "PAORegNo", &Boxes::paoRegNo },
        { "DDORegNo", &Boxes::ddoRegNo },
        { "OtherMinistry", &Boxes::otherMinistry },
        { "AINNo", &Boxes::ainNo },
        { "DedSTDNoAlt", &Boxes::dedStdAlt },
        { "DedTelNoAlt", &Boxes::dedTelAlt },
        { "DedEmailAlt", &Boxes::dedEmailAlt },
        { "ResPerSTDNoAlt", &Boxes::resStdAlt },
        { "ResPerTelNoAlt", &Boxes::resTelAlt },
        { "ResPerEmailAlt", &Boxes::resEmailAlt },
        { "TANRegNo", &Boxes::resPersonPan },
    };
    for (const auto &[name, member] : members) {
        if (key == QLatin1StringView(name))
            return &(this->*member);
    }
    // add1..add5 and padd1..padd5
    const auto line = [&key](QLatin1StringView prefix, std::array<QString, 5> &lines) -> QString * {
        // One character must follow the prefix, so "add10" is refused. "padd1" does not begin with
        // "add" and is left for the second call.
        if (key.size() != prefix.size() + 1 || !key.startsWith(prefix))
            return nullptr;
        // The digit becomes an array index: "add3" gives 2, the third line. "add0" gives -1 and
        // "add6" gives 5, and both are refused below.
        const int n = key.back().unicode() - u'1';
        return n >= 0 && n < 5 ? &lines[std::size_t(n)] : nullptr;
    };
    if (QString *text = line(QLatin1StringView("add"), add))
        return text;
    return line(QLatin1StringView("padd"), padd);
}

bool isGovernmentBox(QLatin1StringView key)
{
    for (const char *name : { "PAOCode", "DDOCode", "OtherMinistry", "PAORegNo", "DDORegNo" }) {
        if (key == QLatin1StringView(name))
            return true;
    }
    return false;
}

QString Boxes::statusLetter() const
{
    // A status of -1, meaning nothing chosen, or one beyond the list gives an empty letter instead
    // of reading outside it.
    return status >= 0 && status < categories().size() ? QString(categories().at(status).letter) : QString();
}

QString Boxes::stateGovtText() const
{
    // Entry 0 is the blank one, so entry 9 is the name at index 8, DELHI. Blank and out-of-range
    // entries give an empty text, which checkGovtDetails takes as no state.
    return stateGovt >= 1 && stateGovt <= stateNames().size() ? stateNames().at(stateGovt - 1) : QString();
}

bool Boxes::ministryChosen() const
{
    return ministry >= 1;
}

bool Boxes::ministryIsOthers() const
{
    return ministry == kOthersIndex;
}

// --- Field tests -----------------------------------------------------------------------------------------

bool isNumericText(const QString &text)
{
    // Accepts an optional sign, digits with an optional decimal point, and an optional exponent.
    // "-12.5e3", "5." and ".5" pass; blanks and separators do not.
    qsizetype pos = 0;
    if (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-'))
        ++pos;
    bool digits = skipDigits(text, pos);
    if (pos < text.size() && text.at(pos) == u'.') {
        ++pos;
        // skipDigits must come first in this expression. With the operands swapped, "12.5" would
        // skip the call, leave the position on the 5 and fail the final test.
        digits = skipDigits(text, pos) || digits;
    }
    // At least one digit is needed before any exponent, which refuses an empty text, "+", "." and
    // "e5".
    if (!digits)
        return false;
    if (pos < text.size() && (text.at(pos) == u'e' || text.at(pos) == u'E')) {
        ++pos;
        if (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-'))
            ++pos;
        // An exponent without digits, such as "1e" or "1e+", is not a number.
        if (!skipDigits(text, pos))
            return false;
    }
    // Anything left over means the text only began like a number, as in "12a".
    return pos == text.size();
}

bool readsAsNumber(const QString &text)
{
    QString squeezed = text;
    // Blanks between digit groups are allowed in telephone and STD numbers: "022 2345" is tested
    // as "0222345". A dash inside, as in "022-2345", is still refused.
    squeezed.remove(u' ');
    return isNumericText(platform::vbTrim(squeezed));
}

bool isValidDeductorPan(const QString &text)
{
    if (text.size() != 10)
        return false;
    // The placeholder for a PAN that is not required passes in any letter case, ahead of the
    // pattern, which it would not meet.
    if (text.toUpper() == QLatin1String("PANNOTREQD"))
        return true;
    // The pattern is five capitals, four digits and a capital, so a PAN typed in lower case fails.
    for (int i : { 0, 1, 2, 3, 4, 9 }) {
        if (!isCapital(text.at(i)))
            return false;
    }
    // The fourth character must be one of these letters. "ABCDE1234F" has the right shape but
    // fails here because of its D.
    if (!QStringLiteral("ABCFGHJLPT").contains(text.at(3)))
        return false;
    for (int i = 5; i <= 8; ++i) {
        if (!isAsciiDigit(text.at(i)))
            return false;
    }
    return true;
}

bool hasInvalidCharacter(const QString &text)
{
    for (QChar c : text) {
        // Codes 32 to 127 are accepted, so tabs, line breaks and accented letters are what make a
        // text invalid. An empty text has no invalid character, and callers test for emptiness
        // separately.
        if (c.unicode() < 32 || c.unicode() > 127)
            return true;
    }
    return false;
}

// --- Panel checks ----------------------------------------------------------------------------------------

Finding checkGovtDetails(const Boxes &b, const QString &category)
{
    const auto in = [&](const char *set) { return inSet(category, QLatin1String(set)); };
    const auto failWith = [](int step, const char *message, const QString &focus = QString()) {
        return fail(step, QLatin1String(message), Exclamation, QString(), focus);
    };
    // Blank codes count as empty after trimming, while the state and ministry are judged by the
    // list entry chosen.
    const bool stateEmpty = b.stateGovtText().isEmpty();
    const bool paoEmpty = platform::vbTrim(b.paoCode).isEmpty();
    const bool ddoEmpty = platform::vbTrim(b.ddoCode).isEmpty();
    const bool ministryEmpty = !b.ministryChosen();

    // Each field has letters that require it and letters that permit it; outside the permitted
    // ones it must be empty. For the state the two sets are the same, so it is either required or
    // forbidden.
    if (in("SEHN") && stateEmpty)
        return failWith(1, "State cannot be blank");
    if (!in("SEHN") && !stateEmpty)
        return failWith(2, "State must be blank");
    // Category A must give both the PAO and the DDO code, the other government letters may give
    // them, and the rest must not. A PAO code with category K therefore stops at step 4.
    if (paoEmpty && in("A"))
        return failWith(3, "PAO Code cannot be empty");
    if (!paoEmpty && !in("ASDEGHLN"))
        return failWith(4, "PAO Code must be empty");
    if (ddoEmpty && in("A"))
        return failWith(5, "DDO Code cannot be empty");
    if (!ddoEmpty && !in("ASDEGHLN"))
        return failWith(6, "DDO Code must be empty");
    // A, D and G require a ministry, while E, H, L and N may leave it out. S is in neither set, so
    // a ministry chosen for it fails at step 8.
    if (ministryEmpty && in("ADG"))
        return failWith(7, "Ministry cannot be empty");
    if (!ministryEmpty && !in("ADGEHLN"))
        return failWith(8, "Ministry must be empty");
    // Choosing the entry for others is not enough without a name. This is the one step here that
    // names a control to focus.
    if (b.ministryIsOthers() && platform::vbTrim(b.otherMinistry).isEmpty())
        return failWith(9, "Enter the ministry name", QStringLiteral("txtOtherMinistry"));
    return Finding();
}

Finding checkAltInfo(const Boxes &b)
{
    const auto failWith = [](int step, const char *message, MsgIcon icon = Information) {
        return fail(step, QLatin1String(message), icon, QString(), QString());
    };
    const QString dedStd = platform::vbTrim(b.dedStdAlt), dedTel = platform::vbTrim(b.dedTelAlt);
    const QString resStd = platform::vbTrim(b.resStdAlt), resTel = platform::vbTrim(b.resTelAlt);

    // An STD code and its telephone number go together: both given or both blank. With that
    // settled, the number tests below look only at filled boxes. The responsible person's details
    // follow the same pattern after the company's.
    if (dedStd.isEmpty() && !dedTel.isEmpty())
        return failWith(1, " Company's alternate STD code is missing.");
    if (dedTel.isEmpty() && !dedStd.isEmpty())
        return failWith(2, " Company's alternate Tel No. is missing.");
    if (!dedStd.isEmpty() && !readsAsNumber(dedStd))
        return failWith(3, "Please enter proper Company's alternate Std Code");
    if (!dedTel.isEmpty() && !readsAsNumber(dedTel))
        return failWith(4, "Please enter proper Company's alternate  Tel No.");
    if (!platform::vbTrim(b.dedEmailAlt).isEmpty() && !IsValidEmail(b.dedEmailAlt))
        return failWith(5, "Invalid Company's alternate eMail ID", Critical);
    if (resStd.isEmpty() && !resTel.isEmpty())
        return failWith(6, " Responsible Person's alternate STD code is missing.");
    if (resTel.isEmpty() && !resStd.isEmpty())
        return failWith(7, " Responsible Person's alternate Tel No. is missing.");
    if (!resStd.isEmpty() && !readsAsNumber(resStd))
        return failWith(8, "Please enter proper Responsible Person's alternate Std Code");
    if (!resTel.isEmpty() && !readsAsNumber(resTel))
        return failWith(9, "Please enter proper Responsible Person's alternate Tel No.");
    if (!platform::vbTrim(b.resEmailAlt).isEmpty() && !IsValidEmail(b.resEmailAlt))
        return failWith(10, "Invalid Responsible Person's alternate eMail ID", Critical);
    return Finding();
}

// --- Save-time validation --------------------------------------------------------------------------------

Verdict validateDeductor(const Boxes &b, const Context &ctx)
{
    Verdict v;
    // Stores the failure and returns a copy of the verdict as it stands, including the panel flags
    // set so far. A failure after the government check therefore still shows that the panel ran
    // and passed.
    const auto result = [&v](const Finding &f) {
        v.failure = f;
        return v;
    };
    const QString none;
    const QString special = QStringLiteral("Please remove special charactors");
    const QString letter = ctx.category;
    const int year = ctx.kind().year;

    if (b.coName.isEmpty())
        return result(fail(1, QStringLiteral("Please enter Company Name"), NoIcon, none, QStringLiteral("txtCoName")));
    if (hasInvalidCharacter(b.coName))
        return result(fail(2, special, NoIcon, none, QStringLiteral("txtCoName")));
    // The new format requires a PAN. Otherwise it may be blank, but one that is entered must still
    // be valid.
    if ((ctx.newFvuFormat || !b.pan.isEmpty()) && !isValidDeductorPan(b.pan))
        return result(fail(3, QStringLiteral("Invalid Pan"), Exclamation, none, QStringLiteral("txtPan")));
    // isValidDeductorPan accepts PANNOTREQD, so the responsible person's PAN needs this comparison
    // before it. The failure also asks for the alternate-details panel, where its box is.
    if (b.resPersonPan == QLatin1String("PANNOTREQD") || !isValidDeductorPan(b.resPersonPan))
        return result(fail(4, QStringLiteral("Enter valid Responsible person PAN"), Exclamation, none,
                           QStringLiteral("txtResponsiblePersonPAN"), Panel::Alt));
    const QString flatNo = QStringLiteral("Please enter Flat / Door / Block No.");
    if (b.add[0].isEmpty())
        return result(fail(5, flatNo, NoIcon, none, QStringLiteral("txtAdd1")));
    if (b.person.isEmpty())
        return result(
            fail(6, QStringLiteral("Please enter Authorised Person Name"), NoIcon, none, QStringLiteral("txtPerson")));
    if (hasInvalidCharacter(b.person))
        return result(fail(7, special, NoIcon, none, QStringLiteral("txtPerson")));
    if (b.padd[0].isEmpty())
        return result(fail(8, flatNo, NoIcon, none, QStringLiteral("txtAddress_0")));
    if (b.desig.isEmpty())
        return result(fail(9, QStringLiteral("Please enter Designation"), NoIcon, none, QStringLiteral("txtDesig")));
    if (hasInvalidCharacter(b.desig))
        return result(fail(10, special, NoIcon, none, QStringLiteral("txtDesig")));

    const QString pinLow = QStringLiteral("PIN cannot be less than 110001");
    const QString pin = platform::vbTrim(b.pin);
    // The order of the PIN tests decides the message: blank, not a number, wrong length, then too
    // low. "110000" passes the first three and stops at check 14. The responsible person's PIN
    // goes through the same order.
    if (pin.isEmpty())
        return result(
            fail(11, QStringLiteral("Please enter PIN Code"), Information, kFormivo, QStringLiteral("txtPIN")));
    if (!isNumericText(pin))
        return result(fail(12, QStringLiteral("Please enter proper PIN"), NoIcon, none, QStringLiteral("txtPIN")));
    if (pin.size() != 6)
        return result(
            fail(13, QStringLiteral("Please enter 6 digit pin code"), Information, none, QStringLiteral("txtPIN")));
    if (platform::vbVal(b.pin) < 110001)
        return result(fail(14, pinLow, Information, none, QStringLiteral("txtPIN")));

    const QString ppin = platform::vbTrim(b.ppin);
    if (ppin.isEmpty())
        return result(
            fail(15, QStringLiteral("Please enter PIN Code"), Information, kFormivo, QStringLiteral("txtPinEmployee")));
    if (!isNumericText(ppin))
        return result(fail(16, QStringLiteral("Please enter proper PIN for Responsible Person"), NoIcon, none,
                           QStringLiteral("txtPinEmployee")));
    if (ppin.size() != 6)
        return result(fail(17, QStringLiteral("Please enter 6 digit PIN for Responsible Person"), Information, none,
                           QStringLiteral("txtPinEmployee")));
    if (platform::vbVal(b.ppin) < 110001)
        return result(fail(18, pinLow, Information, none, QStringLiteral("txtPinEmployee")));

    const QString stdCd = platform::vbTrim(b.stdCd), pstdCd = platform::vbTrim(b.pstdCd);
    const QString properStd = QStringLiteral("Please enter proper Std Code");
    // A blank STD code passes for now. Check 33 later refuses the save if either of the two is
    // missing.
    if (!stdCd.isEmpty() && !readsAsNumber(stdCd))
        return result(fail(19, properStd, Information, kFormivo, QStringLiteral("txtStdCd")));
    if (!pstdCd.isEmpty() && !readsAsNumber(pstdCd))
        return result(fail(20, properStd, Information, kFormivo, QStringLiteral("txtStdCd1")));

    const QString phone = platform::vbTrim(b.phone), pphone = platform::vbTrim(b.pphone),
                  mobile = platform::vbTrim(b.mobile);
    // At least one of the three numbers must be given, whatever the category.
    if (phone.isEmpty() && pphone.isEmpty() && mobile.isEmpty())
        return result(fail(21,
                           QStringLiteral(" Company Phone No/ Responsible Person's Phone No is missing \r\n"
                                          "Responsible Person's mobile number is mandatory."),
                           Information, none, QStringLiteral("txtPhone")));
    // Outside categories A and S a mobile number is needed even when a telephone number was given.
    // For A and S any one of the three is enough.
    if (!inSet(letter, QStringLiteral("AS")) && mobile.isEmpty())
        return result(fail(22, QStringLiteral("Please enter Responsible Person's mobile number."), Information,
                           kFormivo, QStringLiteral("txtPMobileNo")));
    if (!mobile.isEmpty() && b.mobile.size() != 10)
        return result(fail(23, QStringLiteral("Please enter 10 digit Mobile No."), Information, kFormivo,
                           QStringLiteral("txtPMobileNo")));
    const QString properPhone = QStringLiteral("Please enter proper Telephone No.");
    if (!phone.isEmpty() && !readsAsNumber(phone))
        return result(fail(24, properPhone, Information, kFormivo, QStringLiteral("txtPhone")));
    if (!pphone.isEmpty() && !readsAsNumber(pphone))
        return result(fail(25, properPhone, Information, kFormivo, QStringLiteral("txtPhone1")));

    const QString email = platform::vbTrim(b.email), pemail = platform::vbTrim(b.pemail);
    const QString invalidQuick = QStringLiteral("Invalid E-Mail Id");
    // The quick test comes before the fuller IsValidEmail test, so "a@b" is reported as check 26
    // and does not reach check 29.
    if (!email.isEmpty() && !passesQuickEmailTest(email))
        return result(fail(26, invalidQuick, Information, kFormivo, QStringLiteral("txtFax")));
    if (!pemail.isEmpty() && !passesQuickEmailTest(pemail))
        return result(fail(27, invalidQuick, Information, kFormivo, QStringLiteral("txtFax1")));
    // One address is enough, and the other may stay blank through all the e-mail checks.
    if (email.isEmpty() && pemail.isEmpty())
        return result(fail(28, QStringLiteral("Either Company/Res Person EmailID is required."), Information, none,
                           QStringLiteral("txtFax")));
    const QString invalidEmail = QStringLiteral("Invalid eMail ID");
    if (!email.isEmpty() && !IsValidEmail(b.email))
        return result(fail(29, invalidEmail, Critical, none, QStringLiteral("txtFax")));
    if (!pemail.isEmpty() && !IsValidEmail(b.pemail))
        return result(fail(30, invalidEmail, Critical, none, QStringLiteral("txtFax1")));

    // The status is a list index, and a negative one means that nothing was chosen.
    if (b.status < 0)
        return result(fail(31, QStringLiteral("Status Cannot Be Blank"), Critical, none, QStringLiteral("cmbStatus")));
    if (isGovernment(letter)) {
        // The flags are set before any return, so the caller can tell a panel that failed from one
        // that was not checked. A category outside government leaves both as they were.
        v.govtRan = true;
        const Finding govt = checkGovtDetails(b, letter);
        v.govtFailed = !govt.passed();
        if (v.govtFailed)
            return result(asCheck(32, govt));
    }
    if (stdCd.isEmpty() || pstdCd.isEmpty())
        return result(fail(33,
                           QStringLiteral(" Company STD code + Phone No/ Responsible Person's Phone No is missing. "),
                           Information, none, QStringLiteral("txtStdCd")));
    // The alternate details are checked only when the statement's year is 2013 or later; for an
    // earlier year altRan is not set here.
    if (year >= 2013) {
        v.altRan = true;
        const Finding alt = checkAltInfo(b);
        v.altFailed = !alt.passed();
        if (v.altFailed)
            return result(asCheck(34, alt));
    }
    // All the conditions must hold together: category A or S, year 2013 or later, form 24Q or 26Q,
    // and no AIN. Category D on form 26Q, for example, may leave it blank. The failure asks for
    // the government panel, where the box is.
    if (inSet(letter, QStringLiteral("AS")) && year >= 2013
        && (ctx.formNo == QLatin1String("26Q") || ctx.formNo == QLatin1String("24Q")) && b.ainNo.isEmpty())
        return result(fail(35, QStringLiteral(" Accounts Office Identification Number (AIN) Cannot Be Blank."),
                           Information, none, QStringLiteral("txtAINNo"), Panel::Govt));
    // The length is tested before the characters, so a GSTN that fails both is reported as check
    // 36.
    if (!IsGstnLengthOk(b.gstn))
        return result(fail(36, QStringLiteral("Enter valid Goods and Services Tax Number [GSTN]"), Exclamation, none,
                           QStringLiteral("txtGSTN")));
    if (HasSpecialChars(b.gstn))
        return result(fail(37,
                           QStringLiteral("Goods and Services Tax Number [GSTN] can contain only numbers and "
                                          "characters."),
                           Exclamation, none, QStringLiteral("txtGSTN")));
    // Every check passed, so failure keeps its default value, and the flags record which panels
    // were examined.
    return v;
}

} // namespace amendara::deductor
