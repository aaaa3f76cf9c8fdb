// What a screen hands the shared lookup dialogs so they can write the chosen
// row into it without knowing the screen's class: its datasets and controls
// by name, the few values it keeps for itself and the steps it runs after a
// choice. The dialog only sets fields of rows the screen is editing; it never
// posts them (the screen saves with its own save).
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace tavk {

class DataSet;

class LookupTarget {
public:
    virtual ~LookupTarget() = default;

    // The caller's dataset of this name (q1, Q1, Qpro, ...); null when it
    // has none.
    virtual DataSet *lookupDataSet(const QString &name) = 0;
    // Sets what the caller's control shows. Throws DataSetError when the
    // caller has no such control.
    virtual void setControlValue(const QString &control, const QVariant &value) = 0;
    virtual void focusControl(const QString &control) = 0;
    virtual void disableControl(const QString &control) = 0;
    // A value the caller keeps for itself (the gift lookups' gGiftProductId,
    // gGiftPoints, gGiftId).
    virtual void setCallerValue(const QString &name, const QVariant &value) = 0;
    // One of the caller's steps that runs after a choice (FillCustomerInfo,
    // LoadCustomerBills, LoadSupplierBills). Throws DataSetError when the
    // caller has no such step.
    virtual void runCallerStep(const QString &step) = 0;
};

// The usual target: a form whose datasets and controls are its children,
// found by object name (a screen names them as its designer did: q1, f1,
// a5 ...). Datasets or controls that are not children can be added by hand;
// caller values and steps are handed in as functions.
class FormLookupTarget : public LookupTarget {
public:
    explicit FormLookupTarget(QWidget *form);

    FormLookupTarget &addDataSet(const QString &name, DataSet *dataSet);
    FormLookupTarget &addControl(const QString &name, QWidget *control);
    FormLookupTarget &onValue(std::function<void(const QString &name, const QVariant &value)> handler);
    FormLookupTarget &onStep(const QString &step, std::function<void()> handler);

    DataSet *lookupDataSet(const QString &name) override;
    // QLineEdit, QComboBox (its edit text, or the matching item of a plain
    // drop-down list), QLabel, QAbstractSpinBox, QPlainTextEdit, QTextEdit.
    void setControlValue(const QString &control, const QVariant &value) override;
    void focusControl(const QString &control) override;
    void disableControl(const QString &control) override;
    void setCallerValue(const QString &name, const QVariant &value) override;
    void runCallerStep(const QString &step) override;

    QWidget *form() const { return m_form; }

protected:
    // The control of this name; throws DataSetError when there is none.
    QWidget *control(const QString &name);

private:
    QPointer<QWidget> m_form;
    QHash<QString, QPointer<DataSet>> m_dataSets;
    QHash<QString, QPointer<QWidget>> m_controls;
    std::function<void(const QString &, const QVariant &)> m_valueHandler;
    QHash<QString, std::function<void()>> m_steps;
};

}  // namespace tavk
