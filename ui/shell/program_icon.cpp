#include "ui/shell/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The icon is compiled into this static library; its resources must be
// registered explicitly (outside any namespace).
static void registerShellResources() { Q_INIT_RESOURCE(shell_resources); }

namespace dvx::ui {

QIcon programIcon() {
    static QIcon icon = [] {
        registerShellResources();
        QIcon result;
        QSvgRenderer renderer(QStringLiteral(":/dravex/dravex.svg"));
        for (int size : {16, 32, 48, 64, 128}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            result.addPixmap(pixmap);
        }
        return result;
    }();
    return icon;
}

}  // namespace dvx::ui
