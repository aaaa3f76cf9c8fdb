// Writes on the product master that no document makes: renaming a free
// text (a product category, a contact region) on every row at once, and
// copying a product from a catalogue file into the master. Each is one
// transaction on the main database; the screens only gather the input.
#pragma once

#include "platform/db.h"
#include "platform/money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace tavk {

// ---- renaming a free text ----------------------------------------------------

// The texts of one kind of rename: 1 the contact regions, 2 the product
// categories.
struct FreeTextKind {
    int mode = 0;
    QString caption;     // the dialog's caption
    QString listSql;     // the distinct texts, sorted
    QString field;       // the column the list shows
    QString updateSql;   // :a the new text, :b the old one
    QString question;    // asked before the rename
    QString logText;
    QString doneText;
};

// The kind of a mode; mode 2 for anything but 1.
const FreeTextKind &freeTextKind(int mode);
// The select of the mode's list on db: the rows of its listSql, in its
// order; the categories walked through their index.
QString freeTextListSql(const Db &db, int mode);

// Renames from to to on every row of the mode's table, with its log line,
// in one transaction. Renaming to a text other rows already carry merges
// the two. Returns the rows changed.
int renameFreeText(Db &db, int mode, const QString &from, const QString &to);

// ---- the catalogue import --------------------------------------------------------

// The columns a catalogue's 商品资料 must have, as the import reads them.
QStringList catalogueColumns();
// The same as a select list.
QString catalogueColumnList();

// Why the database can't serve as a catalogue ("" when it can): it has no
// 商品资料 table with every catalogue column, or it is no database at all.
QString catalogueProblem(Db &catalogue);

// A product of the catalogue.
struct CatalogueProduct {
    QString name;       // 品名
    QString spec;       // 规格
    QString category;   // 类别
    QString note;       // 备注
    QString unit;       // 单位
    QString looseUnit;  // 散单位
    Money looseRatio = Money(1);  // 散比例
    QString warranty;   // 保修备注
    Money price;        // 报价
    Money cost;         // 进价
    QString mnemonic;   // 条码助记
};

// The product of a catalogue row, given its values by column name.
CatalogueProduct catalogueProductOf(const std::function<QVariant(const QString &)> &value);

// The import refused the product; nothing was written.
class CatalogueImportRefused : public std::runtime_error {
public:
    explicit CatalogueImportRefused(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The refusal of a name the master already has.
QString catalogueNameTakenText();

// Whether the master has a product of that name.
bool masterHasProductName(Db &main, const QString &name);

// Copies the product into the master with its main-unit row and the log
// line, in one transaction; the name is looked at again inside it, after
// taking the name's lock, so two workstations importing the same product
// make one row. Throws CatalogueImportRefused when the name is taken.
// Returns the new product's number.
int importCatalogueProduct(Db &main, const CatalogueProduct &product);

}  // namespace tavk
