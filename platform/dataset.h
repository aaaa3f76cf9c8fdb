// The dataset the screens are written against: rows of one select read once
// into memory, a current row, the states browse / edit / insert, posting to
// a declared table, in-memory filters, calculated and lookup fields.
//
// Modes:
//  - Immediate: every post and delete is written at once.
//  - Batch: changes are held; applyUpdates() writes them in one go (joining
//    a transaction the caller has open on the connection).
//  - Unconnected: rows live in memory only; fields are declared with
//    addField() or copied from another dataset.
//
// Events are Qt signals, emitted synchronously. beforePost and beforeDelete
// veto by setting *abort; the call then throws DataSetAbort and nothing is
// written. disableControls() silences the notifications meant for widgets
// (rows*, currentRowChanged, reset, updateRecord); the events still fire.
#pragma once

#include "platform/dataset_error.h"
#include "platform/dataset_values.h"
#include "platform/db.h"
#include "platform/key_index.h"
#include "platform/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace tavk {

class DataSet;
class FilterExpression;

enum class FieldKind { Data, Calculated, Lookup };

struct FieldInfo {
    QString name;
    FieldType type = FieldType::String;
    FieldKind kind = FieldKind::Data;
    // Lookup fields: this dataset's keyField is looked up in lookupDataSet's
    // lookupKeyField; the field shows lookupResultField of the row found.
    QString keyField;
    QPointer<DataSet> lookupDataSet;
    QString lookupKeyField;
    QString lookupResultField;
};

// A light handle on one field of a dataset; it reads and writes the current
// row (or, inside calcFields, the row being calculated).
class Field {
public:
    Field() = default;
    bool isValid() const { return m_ds && m_index >= 0; }
    int index() const { return m_index; }
    QString name() const;
    FieldType type() const;
    FieldKind kind() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInt() const;
    qlonglong asLongLong() const;
    Money asMoney() const;
    bool asBool() const;  // not zero
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // In browse state the dataset goes into edit first (as a bound control
    // does). The value is converted to the field's type; text that does not
    // read as that type throws DataSetError.
    void setValue(const QVariant &v) const;
    void setMoney(const Money &m) const { setValue(m.toVariant()); }
    void clear() const { setValue(QVariant()); }

private:
    friend class DataSet;
    Field(DataSet *ds, int index) : m_ds(ds), m_index(index) {}
    DataSet *m_ds = nullptr;
    int m_index = -1;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    enum UpdateMode { Immediate, Batch, Unconnected };
    Q_ENUM(UpdateMode)
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit DataSet(QObject *parent = nullptr);
    DataSet(DbPtr db, QObject *parent = nullptr);
    ~DataSet() override;

    // ---- connection, SQL, parameters
    void setDb(DbPtr db);
    DbPtr db() const { return m_db; }
    void setMode(UpdateMode mode);
    UpdateMode mode() const { return m_mode; }
    // Changing the text closes the dataset; parameters are kept.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value);
    const DbParamList &params() const { return m_params; }
    void clearParams() { m_params.clear(); }

    // ---- where posts go
    void setUpdateTable(const QString &table);
    QString updateTable() const { return m_updateTable; }
    // Key columns that find a row for update and delete ("a;b" or a list).
    void setKeyFields(const QStringList &fields);
    void setKeyFields(const QString &fields);
    QStringList keyFields() const { return m_keyFields; }
    // A counter (identity) column: never written, read back after insert.
    // It also serves as the key when no key fields are declared.
    void setCounterField(const QString &field);
    QString counterField() const { return m_counterField; }

    // ---- open and close
    // Runs the select once and keeps the rows. Opening an open dataset
    // changes nothing. Unconnected: starts empty with the declared fields.
    void open();
    // Opens on rows already read (the first piece of a select read
    // elsewhere, e.g. on another thread): as open(), but without running
    // the select. The field types are judged by these rows.
    void openWithRows(DbRows &&rows);
    // Adds the next rows of the same select at the end (browse state); the
    // view is rebuilt once and the current row kept.
    void appendRows(DbRows &&rows);
    // Rows of the same select read on in many pieces, shown at once: each
    // piece is converted and calculated as it comes (while the next one is
    // still being read), but the view, the grid and its groups see them
    // only at showHeldRows(), which adds them at the end as appendRows
    // would, rebuilding the view once. dropHeldRows() forgets them;
    // closing does too.
    void holdRows(DbRows &&rows);
    void showHeldRows();
    void dropHeldRows() { m_held.clear(); }
    void close();
    bool isOpen() const { return m_state != Inactive; }
    // Re-reads the rows (pending batch changes are dropped) and returns to
    // the same row by key, or to the same position when there is no key.
    void refresh();
    // Makes this an unconnected copy of other: its data fields (calculated
    // and lookup values become plain data) and all its rows.
    void copyFrom(const DataSet &other);

    // ---- fields
    // Unconnected datasets: declare the data fields before open().
    void addField(const QString &name, FieldType type);
    void addCalculatedField(const QString &name, FieldType type);
    void addLookupField(const QString &name, FieldType type, const QString &keyField, DataSet *lookupDataSet,
                        const QString &lookupKeyField, const QString &lookupResultField);
    // Drops the declared fields (only while closed).
    void clearFields();
    int fieldCount() const { return m_fields.size(); }
    const QVector<FieldInfo> &fields() const { return m_fields; }
    QStringList fieldNames() const;
    // Case-insensitive (PostgreSQL folds ASCII names to lower case); -1 if none.
    int fieldIndex(const QString &name) const;
    Field findField(const QString &name);  // invalid when absent
    Field fieldByName(const QString &name);  // throws DataSetError when absent
    Field field(int index);
    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);

    // ---- rows and navigation (only rows passing the filter are seen)
    int recordCount() const;
    // The sum of a column over the rows the dataset shows (0 without the column).
    Money sumOf(const QString &field) const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const;         // 1-based; 0 when empty
    void setRecNo(int recNo);  // clamped to the rows
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Moving from a row in edit or insert state posts it first (an insert
    // nobody changed is cancelled instead).
    void first();
    void last();
    void next();
    void prior();
    bool locate(const QString &fields, const QVariant &value, LocateOptions options = NoLocateOptions);
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = NoLocateOptions);
    // The resultField of the first row (filtered or not) whose keyField
    // equals key; invalid when none. Reads memory only, through a hash of
    // keyField's values made at the first call and dropped whenever a row
    // changes, so a screen showing many keys does not walk the rows for each.
    QVariant lookupValue(const QString &keyField, const QVariant &key, const QString &resultField) const;
    // Reads a visible row without moving (0-based row); for grids and sums.
    QVariant valueAt(int row, int field) const;
    // What this open dataset does to each row read before keeping it (its
    // columns' types, room for its calculated fields), as a job that may run
    // on another thread: a reader converts each piece while the window
    // keeps the last one. Rows so converted are taken as they are; pieces
    // of another shape are refused by appendRows and holdRows as before.
    struct RowConversion {
        std::function<void(DbRows &)> convert;
        int room = 0;  // values a row holds beyond those read
    };
    RowConversion rowConversion() const;
    // The visible row (0-based) of the current row, -1 when empty.
    int currentRow() const { return m_cur; }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- states
    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    bool isModified() const { return m_modified; }
    // On an empty dataset edit() inserts, as a bound control expects.
    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row at the end
    // Writes the row (Immediate), holds it (Batch) or keeps it (Unconnected).
    // A failed write throws DbError and leaves the row in its state.
    void post();
    void cancel();
    void remove();  // deletes the current row
    // Posts when editing: the usual step before leaving a row.
    void checkBrowseMode();

    // ---- batch
    bool hasPendingUpdates() const;
    void applyUpdates();
    void cancelUpdates();

    // ---- filter
    // Throws DataSetError for a malformed text (the old filter stays).
    void setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

Q_SIGNALS:
    // Events.
    void beforePost(bool *abort);
    void afterPost();
    void beforeDelete(bool *abort);
    void afterDelete();
    void afterCancel();
    void afterScroll();
    void fieldChanged(const QString &field);
    void newRecord();
    void calcFields();
    void afterOpen();
    void afterClose();
    void stateChanged();

    // Notifications for widgets and models (silenced by disableControls).
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowsChanged(int first, int last);
    void currentRowChanged(int row);
    // Asked before a post: bound widgets write what they still hold. A
    // widget whose text can't be stored calls reportUpdateError(); the post
    // then fails with that message.
    void updateRecord();

public:
    void reportUpdateError(const QString &message);

private:
    friend class Field;
    struct Row;
    using RowPtr = std::shared_ptr<Row>;
    enum class RowStatus { Unchanged, Inserted, Modified, Deleted };

    struct Row {
        QVariantList values;
        QVariantList original;  // batch: values as last read or applied
        RowStatus status = RowStatus::Unchanged;
    };

    Row *activeRow() const;
    QVariant activeValue(int field) const;
    void setFieldValue(int field, const QVariant &v);
    void requireOpen() const;
    void requireBrowseOrOpen();
    void setState(State s);
    void loadRows(DbRows &&rows, QList<RowPtr> &into);
    void checkAppended(const DbRows &rows);
    void openFrom(DbRows *given);
    void detectTypes(const DbRows &rows);
    void loadTableColumns();
    bool belongsToTable(const QString &field) const;
    void rebuildView(bool keepCurrent);
    bool passes(const Row &row) const;
    void moveTo(int row, bool signal = true);
    void startInsert(int viewPos, int storagePos);
    void calculate(Row &row);
    void calculateAll();
    void ensureCalculated() const;
    void connectLookups();
    void lookupChanged();
    QVariant lookupFieldValue(int field, const QVariant &key);
    // The stored row (deleted batch rows aside, filter aside) found first
    // by the hash of field; null when none.
    const Row *rowByKey(int field, const QVariant &key) const;
    // Any change to the stored rows or their values drops the hashes.
    void touchRows() { m_keyIndexes.clear(); }
    void requestUpdateRecord();
    void writeInsert(Row &row, qint64 *counter);
    void dropRow(int pos, bool fromStorage);
    QVector<int> keyFieldIndexes(const QStringList &keys) const;
    void writeUpdate(const QVariantList &before, const Row &row);
    void writeDelete(const QVariantList &before);
    QStringList effectiveKeys() const;
    void checkCanPost() const;
    bool isCalcOrLookup(int field) const { return m_fields[field].kind != FieldKind::Data; }
    void notifyRowsChanged(int first, int last);
    void notifyCurrent();
    void notifyReset();
    QString displayName() const;

    DbPtr m_db;
    UpdateMode m_mode = Immediate;
    QString m_sql;
    DbParamList m_params;
    QString m_updateTable;
    QStringList m_keyFields;
    QString m_counterField;
    QStringList m_tableColumns;
    QHash<QString, FieldType> m_tableTypes;  // lower-case name → declared type
    QHash<QString, QVariant> m_tableDefaults;  // lower-case name → constant default
    bool m_tableColumnsLoaded = false;

    QVector<FieldInfo> m_fields;
    // Name as asked → index (or -1); cleared whenever m_fields changes.
    mutable QHash<QString, int> m_fieldLookup;
    int m_dataFieldCount = 0;  // data fields come first in every row
    QVector<FieldInfo> m_declared;  // fields declared by addField & co.

    QList<RowPtr> m_rows;   // every row, deleted batch rows included
    QList<Row *> m_view;    // the rows navigation sees
    QList<RowPtr> m_held;   // read on, not yet among m_rows (holdRows)
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;

    State m_state = Inactive;
    bool m_modified = false;
    QVariantList m_editSaved;  // the row before edit(), for cancel and the update key
    Row *m_insertRow = nullptr;
    Row *m_calcRow = nullptr;
    int m_disableCount = 0;
    bool m_pendingReset = false;

    QString m_filterText;
    std::unique_ptr<FilterExpression> m_filterExpr;
    bool m_filtered = false;

    // Per field asked by lookupValue() or another dataset's lookup field:
    // value → position in m_rows, over all rows (the filter aside, so names
    // of filtered-out rows still show).
    mutable QHash<int, KeyIndex> m_keyIndexes;
    QList<QMetaObject::Connection> m_lookupConnections;
    // Set when a lookup dataset changed: values are recalculated on the next read.
    mutable bool m_calcDirty = false;
    QString m_updateError;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSet::LocateOptions)

}  // namespace tavk
