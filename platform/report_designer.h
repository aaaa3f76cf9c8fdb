// The template designer: the template's text beside a live preview that
// follows each edit, a list of the variables and fields to insert, and
// saving back to the template file.
#pragma once

#include "platform/report_layout.h"
#include "platform/report_template.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPrinter;
class QPrintPreviewWidget;

namespace tavk {

class ReportEngine;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(ReportEngine &engine, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    QPlainTextEdit *editor() const { return m_editor; }
    // Reads the text now; false (with the reason shown) when it is not a
    // valid template. The preview keeps the last valid one.
    bool apply();
    // Saves the text into the template file; false when it cannot.
    bool save();
    bool saved() const { return m_saved; }
    bool isModified() const { return m_modified; }
    QString statusText() const;
    // The pages of the last valid text.
    ReportDocument document() const;

protected:
    void reject() override;

private:
    void insertReference(QListWidgetItem *item);
    void paintPreview(QPrinter *printer);
    void showStatus(const QString &text, bool error);

    ReportEngine &m_engine;
    ReportTemplate m_template;
    QPlainTextEdit *m_editor = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_fields = nullptr;
    QPrinter *m_printer = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_pageLabel = nullptr;
    QTimer m_timer;
    bool m_saved = false;
    bool m_modified = false;
};

}  // namespace tavk
