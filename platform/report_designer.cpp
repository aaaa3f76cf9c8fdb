#include "platform/report_designer.h"

#include "platform/report_engine.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavk {

ReportDesigner::ReportDesigner(ReportEngine &engine, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_template(engine.currentTemplate())
{
    const QString name = engine.templateName();
    setWindowTitle(QStringLiteral("打印模板设计 - ") + (name.isEmpty() ? QStringLiteral("默认格式") : name));
    resize(1200, 800);

    // The file as written (keeps its layout and spacing); the default layout
    // as our own text.
    QByteArray text;
    if (engine.hasTemplate()) {
        QFile file(engine.templatePath());
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
    }
    if (text.isEmpty())
        text = m_template.toJson();

    m_editor = new QPlainTextEdit(this);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setPlainText(QString::fromUtf8(text));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    m_fields = new QListWidget(this);
    m_fields->setToolTip(QStringLiteral("双击插入到光标处"));
    for (const ReportVariable &v : engine.variables())
        m_fields->addItem(QLatin1Char('[') + v.name + QLatin1Char(']'));
    for (const ReportDataset &d : engine.datasets()) {
        if (!d.data)
            continue;
        for (const QString &column : d.data->columnNames()) {
            m_fields->addItem(QLatin1Char('[') + d.name + QLatin1Char('.') + column + QLatin1Char(']'));
            m_fields->addItem(QStringLiteral("[SUM(") + d.name + QLatin1Char('.') + column + QStringLiteral(")]"));
        }
    }
    for (const char *special : {"[PAGE]", "[PAGES]", "[LINE]"})
        m_fields->addItem(QLatin1String(special));
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &ReportDesigner::insertReference);

    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportDesigner::paintPreview);

    auto tool = [this](const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    m_pageLabel = new QLabel(this);
    auto updatePage = [this] {
        m_pageLabel->setText(QStringLiteral("第 %1 页，共 %2 页").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
    };
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, updatePage);
    auto *tools = new QHBoxLayout;
    tools->addWidget(tool(QStringLiteral("上一页"), [this, updatePage] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        updatePage();
    }));
    tools->addWidget(tool(QStringLiteral("下一页"), [this, updatePage] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        updatePage();
    }));
    tools->addWidget(tool(QStringLiteral("放大"), [this] { m_preview->zoomIn(); }));
    tools->addWidget(tool(QStringLiteral("缩小"), [this] { m_preview->zoomOut(); }));
    tools->addWidget(tool(QStringLiteral("整页"), [this] { m_preview->fitInView(); }));
    tools->addWidget(m_pageLabel);
    tools->addStretch();

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_editor, 1);
    leftLayout->addWidget(m_status);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(tools);
    rightLayout->addWidget(m_preview, 1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_fields);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({160, 480, 560});

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    QPushButton *closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    saveButton->setEnabled(!engine.templatePath().isEmpty());
    if (engine.templatePath().isEmpty())
        saveButton->setToolTip(QStringLiteral("没有打开的模板文件"));
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &ReportDesigner::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    m_timer.setSingleShot(true);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (apply())
            m_preview->updatePreview();
    });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_modified = true;
        m_timer.start();
    });
    apply();
}

ReportDesigner::~ReportDesigner()
{
    delete m_preview;  // before the printer it paints on
    m_preview = nullptr;
    delete m_printer;
}

bool ReportDesigner::apply()
{
    try {
        m_template = ReportTemplate::fromJson(m_editor->toPlainText().toUtf8());
    } catch (const ReportError &e) {
        showStatus(e.message(), true);
        return false;
    }
    showStatus(QStringLiteral("共 %1 页").arg(document().pageCount()), false);
    return true;
}

bool ReportDesigner::save()
{
    if (!apply())
        return false;
    try {
        m_engine.saveTemplate(m_editor->toPlainText().toUtf8());
    } catch (const ReportError &e) {
        showStatus(e.message(), true);
        return false;
    }
    m_saved = true;
    m_modified = false;
    showStatus(QStringLiteral("已保存：") + m_engine.templatePath(), false);
    return true;
}

QString ReportDesigner::statusText() const
{
    return m_status->text();
}

ReportDocument ReportDesigner::document() const
{
    return m_engine.render(m_template);
}

void ReportDesigner::reject()
{
    if (m_modified) {
        const auto answer = QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("打印模板已修改，是否保存？"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

void ReportDesigner::insertReference(QListWidgetItem *item)
{
    if (item) {
        m_editor->insertPlainText(item->text());
        m_editor->setFocus();
    }
}

void ReportDesigner::paintPreview(QPrinter *printer)
{
    const ReportDocument doc = document();
    printer->setPageLayout(doc.pageLayout);
    printer->setFullPage(true);
    QPainter painter(printer);
    doc.paintPages(painter, *printer);
}

void ReportDesigner::showStatus(const QString &text, bool error)
{
    m_status->setText(text);
    m_status->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
}

}  // namespace tavk
