// The template designer, a form over the template: the page setup, the
// bands and their items in a tree, the chosen item's text, position, size,
// font, alignment, frame and mask as fields, the variables and fields of
// the print to insert from a list, and a live preview. The template's text
// (the file format) is on a second page for whoever prefers it; both edit
// the same template.
#pragma once

#include "platform/report_layout.h"
#include "platform/report_template.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPrinter;
class QPrintPreviewWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavk {

class ReportDesignTarget;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(ReportDesignTarget &target, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // The template's text page.
    QPlainTextEdit *editor() const { return m_editor; }
    // The bands (top level) and their items (children).
    QTreeWidget *tree() const { return m_tree; }
    // The chosen text item's text.
    QLineEdit *textBox() const { return m_text; }
    QListWidget *fieldList() const { return m_fields; }
    // Chooses an item of a band in the tree (item -1: the band itself).
    void select(int band, int item = -1);
    // Puts "[变量]" or "[数据集.字段]" into the chosen text item at its cursor
    // (or into the text page while it shows).
    void insertReference(const QString &reference);
    // The form's edits, as a user makes them.
    void addTextItem();
    void removeSelected();

    // Reads the text now; false (with the reason shown) when it is not a
    // valid template. The preview keeps the last valid one.
    bool apply();
    // Saves into the template file; false when it cannot.
    bool save();
    bool saved() const { return m_saved; }
    bool isModified() const { return m_modified; }
    QString statusText() const;
    // The pages of the current template.
    ReportDocument document() const;
    ReportTemplate currentTemplate() const { return m_template; }

protected:
    void reject() override;

private:
    QWidget *buildForm();
    void rebuildTree();
    void showSelection();
    void formEdited();
    void templateChanged();
    ReportItem *selectedItem();
    ReportBand *selectedBand();
    int selectedBandIndex() const;
    int selectedItemIndex() const;
    void addBand(ReportBandKind kind);
    void onFieldActivated(QListWidgetItem *item);
    void paintPreview(QPrinter *printer);
    void showStatus(const QString &text, bool error);
    void updateStatus();

    ReportDesignTarget &m_engine;
    ReportTemplate m_template;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_fields = nullptr;
    // page
    QComboBox *m_paper = nullptr;
    QCheckBox *m_landscape = nullptr;
    QDoubleSpinBox *m_margin = nullptr;
    // band
    QGroupBox *m_bandBox = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_bandDataset = nullptr;
    QLineEdit *m_bandField = nullptr;
    // item
    QGroupBox *m_itemBox = nullptr;
    QLabel *m_itemKind = nullptr;
    QLineEdit *m_text = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QComboBox *m_align = nullptr;
    QCheckBox *m_frame = nullptr;
    QComboBox *m_mask = nullptr;

    QPrinter *m_printer = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_pageLabel = nullptr;
    QTimer m_timer;    // the text page: read after typing pauses
    QTimer m_refresh;  // the preview: redrawn after edits pause
    bool m_syncing = false;
    bool m_saved = false;
    bool m_modified = false;
};

}  // namespace tavk
