#include "widgets/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The supplement is compiled into this static library; its resources are
// registered by hand (outside any namespace, as the macro requires).
static void registerSupplement() {
    Q_INIT_RESOURCE(qt_supplement);
}

namespace velmar::widgets {

bool installQtTranslations(QCoreApplication& app) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* translator = new QTranslator(&app); // lives as long as the application
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator)) {
        return false;
    }
    // Texts of the print and file dialogs qtbase leaves in English; installed
    // last, so it is asked first.
    registerSupplement();
    auto* supplement = new QTranslator(&app);
    if (!supplement->load(QStringLiteral(":/velmar/translations/qt_supplement_ja.qm"))) {
        delete supplement;
        return false;
    }
    return QCoreApplication::installTranslator(supplement);
}

} // namespace velmar::widgets
