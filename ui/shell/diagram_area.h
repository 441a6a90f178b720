// The main window's client area: the canvas of the level being edited. The
// shell talks to the canvas through this class: the Edit tools by command
// number, the view switches, placing and pasting.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

#include "model/node.h"

namespace dvx {
struct BlockType;
}  // namespace dvx

namespace dvx::ui {

class LevelView;

class DiagramArea : public QObject {
    Q_OBJECT
public:
    explicit DiagramArea(QWidget* parent);

    QWidget* widget() const { return widget_; }
    LevelView* levelView() const { return view_; }

    void reload();
    void repositionLostBlocks();
    void invalidateBlock(dvx::Node* block);
    void beginPlacing(const dvx::BlockType* type);
    void beginPaste();
    // Library menu: a copy of the block follows the pointer until the click.
    bool beginPlacingCopy(dvx::Node* original);
    // Arms the tool of an Edit command (208, 216, 218, 221-225, 230, 232,
    // 234), or puts the armed tool away (0); false when the command has no
    // tool.
    bool armTool(int command);
    // The command of the armed tool, 0 for none.
    int armedToolCommand() const;
    bool zoomIn();
    bool zoomOut();
    void setPresentationMode(bool on);
    void setWidePens(bool on);
    bool widePens() const;
    void setStraightWires(bool on);
    bool straightWires() const;
    void applyAppearance();

signals:
    void statusMessage(const QString& text);
    void toolEnded();
    void modelChanged();
    void levelChanged();
    void connectorPicked(dvx::Wart* connector);

private:
    QWidget* widget_ = nullptr;
    LevelView* view_ = nullptr;
    bool widePens_ = false;
    bool straight_ = false;
};

}  // namespace dvx::ui
