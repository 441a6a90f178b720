// The frame of a display block (plot, strip chart, meter) on the canvas: an
// outer container at the block's rectangle whose connector columns the
// canvas paints, and a framed child window filling the rest with a caption
// ("Plot", "Strip Chart", "Meter"), a system-menu box, Print, Minimize,
// Maximize (not for a strip chart), Restore and Close buttons and a sizing
// border. The system box (or Alt+Space) asks the canvas for the system menu. The content widget comes
// from the display content factory (level_view.h).
#pragma once

#include <QWidget>

namespace dvx {
struct Node;
}

class QLabel;
class QToolButton;

namespace dvx::ui {

class DisplayFrame : public QWidget {
    Q_OBJECT
public:
    DisplayFrame(dvx::Node* block, QWidget* parent);

    dvx::Node* block() const { return block_; }
    // The framed window's content (plot, strip chart or meter widget), or null.
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);
    // The caption: a plot's or strip chart's title, a meter's block name,
    // else "Plot", "Strip Chart" or "Meter".
    QString caption() const;
    // Shows caption() in the caption bar.
    void refreshCaption();
    bool maximized() const { return maximized_; }
    void setMaximized(bool on);
    // A selected display shows its caption inverted (the framed window is
    // its body, which the canvas does not paint).
    bool selected() const { return selected_; }
    void setSelected(bool on);
    // Lays the framed window out inside the block rectangle (connector
    // columns left free) and moves the whole frame to the block.
    void layoutToBlock(int connectorColumn);
    // The smallest size the sizing border allows.
    void setSmallestSize(QSize size) { smallest_ = size; }
    QSize smallestSize() const { return smallest_; }

signals:
    void maximizeRequested(dvx::Node* block);
    void restoreRequested(dvx::Node* block);
    // Minimize: ends the maximized state like Restore.
    void minimizeRequested(dvx::Node* block);
    // The system box or Alt+Space: the system menu at the global point.
    void systemMenuRequested(dvx::Node* block, QPoint global);
    void closeRequested(dvx::Node* block);
    void printRequested(dvx::Node* block);
    // The user resized the frame with the border (new outer size).
    void resizedByUser(dvx::Node* block, QSize size);
    // A press on the caption: the canvas drags the block (global point).
    void dragRequested(dvx::Node* block, QPoint global);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    dvx::Node* block_;
    QWidget* window_ = nullptr;      // the framed window
    QWidget* titleBar_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* maximize_ = nullptr;
    QWidget* content_ = nullptr;
    bool maximized_ = false;
    bool selected_ = false;
    int column_ = 0;
    QSize smallest_{60, 40};
    bool sizing_ = false;
    QPoint sizeAnchor_;
    QSize sizeAtPress_;
};

}  // namespace dvx::ui
