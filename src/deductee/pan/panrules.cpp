/*
 * Decides what may be typed and saved when PANs or reasons are corrected, without touching a
 * widget. While a reason or certificate is typed, reasonCellEntry answers whether the cell copies,
 * ignores or refuses the text. Before a save, checkSave returns the first refusal it meets, and
 * saveStoresSomething tells whether writing the rows would change anything stored. The functions
 * keep no state of their own: the mode and the statement's form and year are passed in and choose
 * the letters, columns and checks. The one thing altered is the rows given to checkSave, whose new
 * PANs are upper-cased.
 */
#include "panrules.h"

#include "platform/text.h"
#include "platform/ui/messagebox.h"

namespace amendara::pan {

namespace {

const QString kNotAValidReason = QStringLiteral("Not a valid reason");
const QString k26ASubmitted
    = QStringLiteral("Update in 'PAN of Employee' is not allowed as 26A has been submitted for this PAN");
const QString kAddedDeducteePan
    = QStringLiteral("This deductee was added by the correction: change its PAN on the Deductee Details screen.");

// Only A to Z; QChar's own test for capitals would let accented and other letters through.
bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

using platform::isAsciiDigit;

// Forms 26Q and 27Q from 2012-13 know reason "S" (and, on 26Q from 2018-19, "R").
bool knowsSoftwareReason(const StatementKind &kind)
{
    return (kind.is26Q() || kind.is27Q()) && kind.from(2012);
}

} // namespace

PartyCorrection modeFromFlags(bool panForSalary, bool reasonsMode)
{
    if (panForSalary)
        return PartyCorrection::EmployeePan;
    return reasonsMode ? PartyCorrection::Reason : PartyCorrection::DeducteePan;
}

bool hasCertificateColumn(PartyCorrection mode, const StatementKind &kind)
{
    return mode == PartyCorrection::Reason && kind.from(2013);
}

bool IsValidPan(const QString &pan, const StatementKind &kind, PartyCorrection mode)
{
    if (pan.isEmpty())
        return true;
    // The fixed length is tested first because the places 3 and 9 are read below without a further
    // test.
    if (pan.size() != 10)
        return false;
    // Upper-casing does not let a small letter pass, as the loop below wants capitals in the first
    // five places. "AAAPA1111A" passes on every form, while "AAACA1111A" fails on Form 24Q and for
    // employees.
    const QChar category = pan.at(3).toUpper();
    if (kind.is24Q() || mode == PartyCorrection::EmployeePan) {
        if (category != u'P')
            return false;
    } else if (!QStringLiteral("ABCFGHJLPT").contains(category)) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (!isCapital(pan.at(i)))
            return false;
    }
    for (int i = 5; i < 9; ++i) {
        if (!isAsciiDigit(pan.at(i)))
            return false;
    }
    return isCapital(pan.at(9));
}

bool IsValidReason(const QString &reason, const StatementKind &kind)
{
    if (reason.isEmpty())
        return true;
    if (reason.size() == 1) {
        // The letters add up: Form 26Q from 2018 ends with "ABCTYSR", and Form 27Q from 2012 with
        // "ABCTYS".
        QString letters = QStringLiteral("ABCTY");
        if (knowsSoftwareReason(kind))
            letters += u'S';
        if (kind.is26Q() && kind.from(2018))
            letters += u'R';
        return letters.contains(reason.at(0));
    }
    return reason == QLatin1String("NONE");
}

bool onTheWayToNone(const QString &trimmedUpper)
{
    const qsizetype n = trimmedUpper.size();
    // The bounds keep both lookups in range. "NON" has n = 3, and its last letter is compared with
    // the third of "NONE".
    return n >= 1 && n <= 4 && trimmedUpper.at(n - 1) == QStringLiteral("NONE").at(n - 1);
}

CellEntry reasonCellEntry(const QString &boxText, int column, bool partyPanValid, const StatementKind &kind)
{
    const QString reason = boxText.trimmed().toUpper();
    // The length test is needed because contains() looks for a substring: without it "AB" would
    // pass as a reason. "N" passes as the start of "NONE".
    const auto acceptedFrom = [&](const QString &letters) {
        return reason.isEmpty() || (reason.size() == 1 && letters.contains(reason)) || onTheWayToNone(reason);
    };
    if (column == Certificate) {
        if (!partyPanValid && !kind.from(2013))
            return {};
        // Length is measured on the text as typed, blanks included, and the cell gets that text
        // upper-cased but not trimmed.
        if (boxText.size() > 20)
            return { CellEntry::Refuse, QString(), QStringLiteral("Not a valid CertificateNo") };
        return { CellEntry::Copy, boxText.toUpper(), QString() };
    }
    if (column != Correction)
        return {};
    if (!partyPanValid) {
        // A deductee without a valid PAN can only be deducted at the penal rate.
        if (reason.isEmpty() || reason == QLatin1String("C"))
            return { CellEntry::Copy, reason, QString() };
        return { CellEntry::Refuse, QString(), kNotAValidReason };
    }
    // Statements that know "S" ignore an unknown text, so the cell keeps its last value; the
    // others refuse it below with a message. "C" is in neither set of letters: it is taken only
    // for a party without a valid PAN.
    if (knowsSoftwareReason(kind))
        return acceptedFrom(QStringLiteral("ABTYSR")) ? CellEntry { CellEntry::Copy, reason, QString() } : CellEntry {};
    if (acceptedFrom(QStringLiteral("ABTY")))
        return { CellEntry::Copy, reason, QString() };
    return { CellEntry::Refuse, QString(), kNotAValidReason };
}

bool saveStoresSomething(const std::vector<GridRow> &rows, PartyCorrection mode, const StatementKind &kind)
{
    // An empty cell stands for Null: against a stored Null it is no difference, against any stored
    // text it is. "A" differs from Null and from a stored "a".
    const auto differs = [](const QString &written, const QVariant &stored) {
        return written.isEmpty() ? !stored.isNull() : stored.isNull() || stored.toString() != written;
    };
    const bool certificates = hasCertificateColumn(mode, kind);
    for (const GridRow &row : rows) {
        const QString correction = row.correction.toUpper();
        const PartyRow &stored = row.source;
        if (isPanMode(mode)) {
            if (differs(correction, stored.correction))
                return true;
        } else if (!stored.revisedRowId) {
            // Without a revised row only a reason that is not blank creates one; a certificate
            // alone does not count.
            if (!correction.trimmed().isEmpty())
                return true;
        } else {
            const CorrectionMode m = stored.revisedMode;
            // An unchanged reason still counts when the revised row's mode is none of these three,
            // because the save would change that mode.
            if (differs(correction, stored.correction)
                || (certificates && differs(row.certificate.toUpper(), stored.certificate))
                || (!correction.isEmpty() && m != CorrectionMode::Updated && m != CorrectionMode::Added
                    && m != CorrectionMode::Deleted))
                return true;
        }
    }
    return false;
}

std::optional<SaveRefusal> checkSave(std::vector<GridRow> &rows, PartyCorrection mode, const StatementKind &kind,
                                     const std::function<bool(const GridRow &)> &reported26A)
{
    using namespace platform::ui;
    const int count = int(rows.size());
    // This pass covers all rows before the later checks begin, so an "S" refused in the last row
    // is reported ahead of a missing certificate in the first.
    if (mode == PartyCorrection::Reason) {
        for (int i = 0; i < count; ++i) {
            const GridRow &row = rows[std::size_t(i)];
            const QVariant &section = row.source.section;
            // A row whose section is Null is let through; otherwise "S" needs section 195 or 94J.
            if (row.correction.trimmed().toUpper() == QLatin1String("S") && !section.isNull()
                && section.toString() != QLatin1String("195") && section.toString() != QLatin1String("94J"))
                return SaveRefusal { i,
                                     QStringLiteral("Flag 'S' is not applicable for ")
                                         + displayText(row.source.amount).toUpper(),
                                     NoIcon, QString(), true };
        }
    } else {
        for (int i = 0; i < count; ++i) {
            GridRow &row = rows[std::size_t(i)];
            // Changed in place, so when a later row is refused, the rows up to and including it
            // stay upper-cased.
            row.correction = row.correction.toUpper();
            if (!IsValidPan(row.correction, kind, mode))
                return SaveRefusal { i, QStringLiteral("Invalid Pan"), Exclamation, QString(), true };
        }
    }
    const bool certificates = hasCertificateColumn(mode, kind);
    // Both modes come through here, but the two certificate checks apply only to reasons, as the
    // PAN modes have no certificate column. They look at every row, changed or not.
    for (int i = 0; i < count; ++i) {
        const GridRow &row = rows[std::size_t(i)];
        const bool reasonA = row.correction.toUpper() == QLatin1String("A");
        const bool hasCertificate = !row.certificate.trimmed().isEmpty();
        if (certificates && reasonA && !hasCertificate)
            return SaveRefusal { i, QStringLiteral("Certificate No. cannot be blank!"), Information,
                                 QStringLiteral("Amendara"), false };
        if (certificates && !reasonA && hasCertificate)
            return SaveRefusal { i, QStringLiteral("Flag A is mandatory for AO certificate No."), Information,
                                 QStringLiteral("Amendara"), false };
        // A PAN, or a reason, that a Form 26A return has reported stays as it is.
        const bool changes = isPanMode(mode)
            ? !row.correction.isEmpty()
            : row.correction != row.loadedCorrection || row.certificate != row.loadedCertificate;
        // The callback is asked only about rows with a change. In the PAN modes any filled-in PAN
        // counts as one, even if it was loaded that way; a reason or certificate counts only when
        // it differs from its loaded text.
        if (changes && reported26A(row))
            return reported26ARefusal(i);
        // An added deductee was never submitted, so a PAN update of it has nothing to amend; its PAN is part of
        // its own correction on the deductee screen.
        if (changes && mode == PartyCorrection::DeducteePan && row.source.revisedMode == CorrectionMode::Added)
            return SaveRefusal { i, kAddedDeducteePan, Information, QStringLiteral("Amendara"), true };
    }
    return std::nullopt;
}

SaveRefusal reported26ARefusal(int row)
{
    return SaveRefusal { row, k26ASubmitted, platform::ui::Information, QStringLiteral("Amendara"), true };
}

QString reasonText(const QVariant &stored)
{
    const QString text = displayText(stored);
    return text == QLatin1String("L") ? QString() : text;
}

} // namespace amendara::pan
