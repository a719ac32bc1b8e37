#include "app/application.h"

#include "widgets/qt_translations.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>

namespace velmar::app {

namespace {

// Hints appear after 250 ms, and the next one at once within 250 ms.
class HintTimingStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay || hint == QStyle::SH_ToolTip_FallAsleepDelay) {
            return 250;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A widget's hint stays 8 seconds (Qt's own time grows with the text).
class HintHidePause final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!widget->toolTip().isEmpty()) {
                const auto* help = static_cast<QHelpEvent*>(event);
                QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, 8000);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setUpApplication(QApplication& app) {
    widgets::installQtTranslations(app);         // before any dialog
    QApplication::setStyle(new HintTimingStyle); // the application owns its style
    app.installEventFilter(new HintHidePause(&app));
    QApplication::setApplicationName(QStringLiteral("Velmar"));
}

} // namespace velmar::app
