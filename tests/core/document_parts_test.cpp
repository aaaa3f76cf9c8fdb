// The shared pieces of the document screens that no screen test sees: the
// line colour painter and the required-field checks.
#include "core/screens/document_parts.h"
#include "tests/common/testmain.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

using namespace tavk;

namespace {

// Reaches the style option the grid paints a cell with.
struct Painter : LineColourDelegate {
    using LineColourDelegate::LineColourDelegate;
    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem o;
        initStyleOption(&o, index);
        return o;
    }
};

}  // namespace

class DocumentPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Coloured rows take the colour for their text, the selected text too
    // only where asked; rows without a colour keep the usual palette.
    void lineColourPaintsOnlyColouredRows()
    {
        QStandardItemModel model(2, 1);
        const QColor maroon(0x80, 0, 0);
        auto colour = [maroon](int row) { return row == 0 ? maroon : QColor(); };
        const QPalette usual = QStyleOptionViewItem().palette;
        for (const bool withSelection : {false, true}) {
            Painter p(colour, withSelection, nullptr);
            const QStyleOptionViewItem coloured = p.optionFor(model.index(0, 0));
            QCOMPARE(coloured.palette.color(QPalette::Text), maroon);
            QCOMPARE(coloured.palette.color(QPalette::HighlightedText) == maroon, withSelection);
            const QStyleOptionViewItem plain = p.optionFor(model.index(1, 0));
            QCOMPARE(plain.palette.color(QPalette::Text), usual.color(QPalette::Text));
            QCOMPARE(plain.palette.color(QPalette::HighlightedText), usual.color(QPalette::HighlightedText));
        }
    }

    // The first failing check is said and its box gets the focus; nothing
    // is said when all pass.
    void requiredChecksStopAtTheFirstFailure()
    {
        QWidget form;
        auto *a = new QLineEdit(&form);
        auto *b = new QLineEdit(&form);
        form.show();
        QStringList said;
        auto say = [&said](const QString &t) { said << t; };
        QVERIFY(passRequired({{false, "甲", a}, {false, "乙", b}}, say));
        QVERIFY(said.isEmpty());
        QVERIFY(!passRequired({{false, "甲", a}, {true, "乙不能为空", b}, {true, "丙", a}}, say));
        QCOMPARE(said, QStringList{"乙不能为空"});
        QCOMPARE(form.focusWidget(), static_cast<QWidget *>(b));
    }
};

TAVK_TEST_CLASS(DocumentPartsTest)
#include "document_parts_test.moc"
