#include "framework/application.h"

#include "framework/dialogs.h"
#include "framework/font_configuration.h"
#include "framework/shared_icon_style.h"
#include "platform/apartment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <vector>

namespace framework {

TApplication* Application = nullptr;

namespace {

// The icon resource is an XPM image, which is C source: its pixel rows are the quoted strings.
// They go straight to Qt's XPM decoder, sparing the start-up a search of the image-format
// plug-ins that loading it as a file would make. Anything unexpected takes the general path.
QIcon iconFromResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray source = file.readAll();
    std::vector<QByteArray> rows;
    if (source.startsWith("/* XPM */")) {
        for (const QByteArray& line : source.split('\n')) {
            const qsizetype open = line.indexOf('"');
            const qsizetype close = line.lastIndexOf('"');
            if (open >= 0 && close > open) rows.push_back(line.mid(open + 1, close - open - 1));
        }
    }
    if (rows.empty()) return QIcon(path);
    std::vector<const char*> xpm;
    for (const QByteArray& row : rows)
        xpm.push_back(row.constData());
    xpm.push_back(nullptr);
    const QImage image(xpm.data());
    if (image.isNull()) return QIcon(path);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QString titleFromProgramPath(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size()
                                                        : name.indexOf(QLatin1Char('.')));
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

TApplication::TApplication(const char* programPath)
    : m_fontConfiguration(preloadFontConfiguration())
    , m_programPath(programPath ? programPath : "") {
    m_argv[0] = m_programPath.data();
    if (!QApplication::instance()) m_qt = std::make_unique<QApplication>(m_argc, m_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The application owns the style from here on; a toolkit that outlived an earlier
    // application object may have it already.
    if (!qobject_cast<SharedIconStyle*>(QApplication::style()))
        QApplication::setStyle(new SharedIconStyle(QApplication::style()->name()));
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) path = QString::fromLocal8Bit(m_programPath.c_str());
    m_title = titleFromProgramPath(path);
    if (QFile::exists(QStringLiteral(":/MAINICON")))
        QApplication::setWindowIcon(iconFromResource(QStringLiteral(":/MAINICON")));
    Application = this;
}

TApplication::~TApplication() {
    // Newest first, as the objects were made; each form fires OnDestroy before it goes.
    while (!m_forms.empty())
        Free(m_forms.back());
    m_mainForm = nullptr;
    m_qt.reset();
    if (m_apartmentOpen) platform::uninitializeApartment();
    Application = nullptr;
}

void TApplication::Initialize() {
    const platform::Status status = platform::initializeApartment();
    if (platform::failed(status)) throw EOleSysError(status);
    m_apartmentOpen = true;
}

void TApplication::Run() {
    if (!m_mainForm) return;
    // The first text is laid out from here on; waiting for the configuration costs no more than
    // reading it would, and spares reading it twice.
    if (m_fontConfiguration.joinable()) m_fontConfiguration.join();
    m_mainForm->show();
    QApplication::exec();
}

void TApplication::Terminate() {
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const Exception& error) {
    ShowErrorMessage(errorDisplayText(QString::fromStdString(error.message())));
}

void TApplication::AddForm(TForm* form) {
    m_forms.push_back(form);
}

void TApplication::RemoveForm(TForm* form) {
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
    if (m_mainForm == form) m_mainForm = nullptr;
}

} // namespace framework
