#include "deducteesave.h"

#include "main/fieldregistry.h"
#include "platform/text.h"

#include <QDate>

namespace amendara::deductee {

namespace {

using platform::Currency;

// The text of a box as the column's type stores it: an amount or a rate by the number it starts with, a date
// dd/MM/yyyy (none when it is not one), a code list's number; a text as it stands.
QVariant typed(fields::Type type, const QString &text)
{
    switch (type) {
    case fields::Type::Currency:
        return QVariant::fromValue(platform::vbValCurrency(text));
    case fields::Type::Rate:
        return platform::vbVal(text);
    case fields::Type::Date: {
        const QDate date = platform::parseDayFirst(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case fields::Type::Integer:
        return text.isEmpty() ? QVariant() : QVariant(platform::leadingNumber(text));
    case fields::Type::Text:
        break;
    }
    return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
}

bool isKey(const fields::Field *field, const char *key)
{
    return qstrcmp(field->key, key) == 0;
}

// Columns that a correction and an addition alike leave Null for an empty box.
bool nullWhenEmptyAlways(const fields::Field *field)
{
    for (const char *key : { "Section", "CertNo", "ItTdsRate", "15CA", "Excess1cr" }) {
        if (isKey(field, key))
            return true;
    }
    return false;
}

} // namespace

void setSavedColumns(CorrectionRecord &record, const SavedBoxes &boxes, const StatementKind &kind, bool adding)
{
    const QString section = boxes.text("cmbTdsCode_1");
    const bool tcsChallan = section == QLatin1String("6CO") || section == QLatin1String("6CP")
        || section == QLatin1String("6CQ") || section == QLatin1String("6CR");
    const bool liable = boxes.text("txtRLiableToTDS") == QLatin1String("Y");
    const auto set = [&record](const fields::Field *field, const QVariant &value) {
        record.setCorrected(QLatin1StringView(field->key), value);
    };

    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, kind)) {
        if (!field->corrected)
            continue;
        const QString text = boxes.text(field->correctedControl);
        // The value of a correction: Null for an empty box, so the submitted value stands.
        const QVariant value
            = text.isEmpty() && (!adding || nullWhenEmptyAlways(field)) ? QVariant() : typed(field->type, text);
        if (isKey(field, "TdsAmt")) {
            // The total, written whenever the tax, surcharge or cess is corrected (and always for an addition).
            const bool taxCorrected = !boxes.text("txtRTds").isEmpty() || !boxes.text("txtRSurcharge").isEmpty()
                || !boxes.text("txtREduCess").isEmpty();
            set(field, adding || taxCorrected ? typed(field->type, boxes.text("txtTot")) : QVariant());
        } else if (!field->correctedControl) {
            continue; // keys and marks: the caller's
        } else if (isKey(field, "Pan") || isKey(field, "PanRef")) {
            set(field, value.isNull() ? value : QVariant(text.toUpper()));
        } else if (isKey(field, "PaidCr")) {
            if (boxes.bookEntryEnabled)
                set(field, value);
            else if (adding)
                set(field, QStringLiteral("N"));
        } else if (isKey(field, "GrossingUp")) {
            if (boxes.grossingUpShown)
                set(field, value);
        } else if (isKey(field, "NatureOfRemit") || isKey(field, "CountryOfRemit")) {
            const QString &code = isKey(field, "NatureOfRemit") ? boxes.natureCode : boxes.countryCode;
            set(field, text.isEmpty() ? QVariant() : QVariant(code));
        } else if (isKey(field, "Less1Crore") || isKey(field, "More1Crore")) {
            // An empty amount of a section that asks for it is 0.
            const bool asked = section == QLatin1String("4NF") || section == QLatin1String("BA1")
                || section == QLatin1String("BA2") || section == QLatin1String("BA3");
            if (text.isEmpty())
                set(field, asked ? QVariant::fromValue(Currency()) : QVariant());
            else
                set(field, typed(field->type, text));
        } else if (isKey(field, "LiableToTDS")) {
            if (!tcsChallan)
                continue;
            if (!adding)
                set(field, text.isEmpty() ? QStringLiteral("0") : text);
            else if (liable)
                set(field, QStringLiteral("Y"));
        } else if (isKey(field, "CHLNSrNo")) {
            if (tcsChallan && liable)
                set(field, text.isEmpty() ? QStringLiteral("0") : text);
        } else if (isKey(field, "ChallanPymtDate")) {
            if (tcsChallan && liable)
                set(field, typed(field->type, text));
        } else {
            set(field, value);
        }
    }
}

} // namespace amendara::deductee
