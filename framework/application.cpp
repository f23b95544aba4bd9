#include "framework/application.h"

#include "framework/dialogs.h"
#include "platform/apartment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <algorithm>

namespace framework {

TApplication* Application = nullptr;

QString titleFromProgramPath(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size()
                                                        : name.indexOf(QLatin1Char('.')));
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

TApplication::TApplication(const char* programPath)
    : m_programPath(programPath ? programPath : "") {
    m_argv[0] = m_programPath.data();
    if (!QApplication::instance()) m_qt = std::make_unique<QApplication>(m_argc, m_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) path = QString::fromLocal8Bit(m_programPath.c_str());
    m_title = titleFromProgramPath(path);
    if (QFile::exists(QStringLiteral(":/MAINICON")))
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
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
