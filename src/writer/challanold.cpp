// The challan detail record in the layout of earlier statements (39 fields, no fee, no minor head). Bank
// challan or transfer voucher is chosen by the deductor category ("O" other, "C" central government) and the
// nil-challan flag. No batch of the current writer uses it.

#include "writer/challanrow.h"
#include "writer/correctionwriter.h"
#include "writer/recordformat.h"

namespace amendara::writer {

// Turns a challan and its optional corrected row into one CD line, field by field, and adds the
// challan's total to the summary of its batch type. The batch type decides which side fills a
// field: C5 leaves the corrected number, section, cheque and total empty, C9 leaves the submitted
// number, bank code and date empty. The date helper chooses in the same way, but the record takes
// field 18 from m_challanDate, which must hold this challan's text before the record is written.
QString CorrectionWriter::challanDateOld(BatchType type, const ChallanRow &challan, const ChallanRow *rev) const
{
    // The corrected date where there is one, else that of the challan as submitted.
    if (type == BatchType::C5)
        return QString();
    if (rev && rev->chlnDt)
        return formatDate(*rev->chlnDt);
    // An added challan (C9) has only its corrected row to take a date from, so it gets an empty
    // text instead of the submitted date.
    return type == BatchType::C9 ? QString() : formatDate(challan.chlnDt.value_or(QDate()));
}

void CorrectionWriter::writeChallanRecordOld(BatchType type, const ChallanRow &challan, const ChallanRow *rev,
                                             qint64 lineNo, qint64 deducteeCount, const NetChange &net)
{
    const bool c2 = type == BatchType::C2, c3 = type == BatchType::C3, c5 = type == BatchType::C5,
               c9 = type == BatchType::C9;
    const bool withRev = rev != nullptr;
    // C2 counts as corrected even without a corrected row, so each use below still tests for the
    // row and falls back to the submitted value.
    const bool revisedFirst = c2 || (c3 && withRev);
    const QString nilFlag = challan.nilChln.value_or(QString());
    const bool nil = nilFlag == QLatin1String("Y");
    const bool central = m_deductorStatus == QLatin1String("C");
    const bool bank = !nil && !central;
    const bool voucher = !nil && central;
    auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    // The number of a challan or voucher: the corrected one as entered, the submitted one padded.
    auto number = [&](int width) {
        if (revisedFirst && withRev && rev->challan)
            return *rev->challan;
        // C9 reads rev without testing it, here and for the bank code, so a C9 challan that is not
        // nil must come with its corrected row.
        if (c9)
            return text(rev->challan);
        if (c5)
            return QString();
        return padNumber(text(challan.challan), width);
    };

    RecordBuilder r;
    r.start(lineNo, QStringLiteral("CD"));
    r.add(m_batchNo).add(challan.period);
    // The trailing numbers are field positions. A field that does not apply is still added as an
    // empty text, or the later ones would move up.
    r.add(c2 ? QString() : QString::number(deducteeCount)); // 5
    r.add(text(challan.nilChln)); // 6
    r.carets(4); // 7-10
    r.add(bank && !c9 ? numberText(platform::vbVal(text(challan.challan))) : QString()); // 11
    r.add(bank ? number(5) : QString()); // 12
    r.add(voucher && !c9 ? padNumber(text(challan.challan), 7) : QString()); // 13
    r.add(voucher ? number(7) : QString()); // 14
    r.add(bank && !c9 ? text(challan.bsrCode) : QString()); // 15
    QString bsr;
    if (bank) {
        if (revisedFirst)
            bsr = withRev && rev->bsrCode ? *rev->bsrCode : text(challan.bsrCode);
        else if (c3)
            bsr = text(challan.bsrCode);
        else if (c9)
            bsr = text(rev->bsrCode);
    }
    r.add(bsr); // 16
    const QString lastDate = c9 ? QString() : formatDate(challan.chlnDt.value_or(QDate()));
    r.add(lastDate); // 17
    r.add(m_challanDate); // 18
    r.carets(2); // 19, 20
    QString section;
    if (!c5)
        section = withRev && rev->tdsCd ? *rev->tdsCd : text(challan.tdsCd);
    r.add(section); // 21

    Currency running;
    for (auto member :
         { &ChallanRow::tdsAmt, &ChallanRow::tdsSur, &ChallanRow::eduCess, &ChallanRow::tdsInt, &ChallanRow::tdsOth }) {
        // Without a corrected row the five amount fields stay empty. With one, 10.005 and 20.005
        // are written as 10.01 and 20.01 and total 30.02, whereas rounding their plain sum would
        // give 30.01 and disagree with the fields.
        QString field;
        if (withRev) {
            // Amounts are added as their fields are written: to whole paise.
            const Currency amount
                = ((rev->*member) ? *(rev->*member) : (challan.*member).value_or(Currency())).roundHalfAwayFromZero(2);
            field = formatAmount(amount);
            running += amount;
        }
        r.add(field);
    }
    // This layout has no fee field, so the fee that depositTotal() includes is taken out again.
    const Currency submitted = challan.depositTotal() - challan.fees.value_or(Currency());
    const Currency total = c5 ? Currency() : (withRev ? running : submitted).roundHalfAwayFromZero(2);
    r.add(c5 ? QString() : formatAmount(total)); // 27
    if (c2)
        m_summary.chlnAmtC2 += total;
    else if (c3)
        m_summary.chlnAmtC3 += total;
    else if (c9)
        m_summary.chlnAmtC9 += total;
    r.add(c9 ? QString() : formatAmount(submitted)); // 28
    if (c3 || c9) {
        const Currency taxes = net.grossAmt + net.surAmt + net.eduCess;
        r.amount(net.taxAllot).amount(net.grossAmt).amount(net.surAmt).amount(net.eduCess).amount(taxes);
    } else {
        r.carets(5); // 29-33
    }
    r.add(c5 ? QString() : QStringLiteral("0.00")).add(c5 ? QString() : QStringLiteral("0.00")); // 34, 35
    QString cheque;
    if (!nil && !central && !c5)
        cheque = withRev && rev->chqNo ? *rev->chqNo : text(challan.chqNo);
    r.add(cheque); // 36
    // C2 marks only a central government challan whose nil flag is exactly "N"; an absent flag
    // leaves the field empty. C3 and C9 mark every category but "O", and there an absent flag
    // counts as not nil and gives "Y".
    QString bookEntry;
    if (c2)
        bookEntry = central && nilFlag == QLatin1String("N") ? QStringLiteral("Y") : QString();
    else if ((c3 || c9) && m_deductorStatus != QLatin1String("O"))
        bookEntry = nil ? QStringLiteral("N") : QStringLiteral("Y");
    r.add(bookEntry); // 37
    r.carets(1); // 38
    putLine(r.text());
}

} // namespace amendara::writer
