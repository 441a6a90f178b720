// The points of a trace as the screen can show them (shared by the plot
// and the strip chart).
#pragma once

#include <QPoint>
#include <QPointF>
#include <cstddef>
#include <vector>

namespace dvx::ui {

// The points of a trace as the screen can show them: consecutive points
// falling in one pixel column are reduced to the first, the lowest and the
// highest (in the order met) and the last, which draws the same pixels as
// the whole run of points, so a full drawing of 128,000 samples costs a few
// thousand line segments. For point plots only repeats of the same pixel
// are dropped.
class ColumnReducer {
public:
    explicit ColumnReducer(bool pointsOnly) : pointsOnly_(pointsOnly) {}
    void reserve(std::size_t n) { out_.reserve(n); }
    [[gnu::always_inline]] void add(QPointF p) {
        if (pointsOnly_) {
            const QPoint px = p.toPoint();
            if (!out_.empty() && px == last_) return;
            last_ = px;
            out_.push_back(p);
            return;
        }
        // floor() without the library call (this runs once per sample).
        long column = static_cast<long>(p.x());
        if (p.x() < static_cast<double>(column)) --column;
        if (count_ > 0 && column == column_) {
            if (p.y() < low_.y()) { low_ = p; lowIndex_ = count_; }
            if (p.y() > high_.y()) { high_ = p; highIndex_ = count_; }
            lastInColumn_ = p;
            ++count_;
            return;
        }
        flush();
        column_ = column;
        first_ = low_ = high_ = lastInColumn_ = p;
        lowIndex_ = highIndex_ = 0;
        count_ = 1;
    }
    void finish() { flush(); }
    std::size_t size() const { return out_.size(); }
    bool empty() const { return out_.empty(); }
    const QPointF* data() const { return out_.data(); }
    const QPointF& operator[](std::size_t i) const { return out_[i]; }

private:
    void push(QPointF p) {
        if (out_.empty() || out_.back() != p) out_.push_back(p);
    }
    void flush() {
        if (count_ == 0) return;
        push(first_);
        if (count_ > 1) {
            if (lowIndex_ <= highIndex_) {
                push(low_);
                push(high_);
            } else {
                push(high_);
                push(low_);
            }
            push(lastInColumn_);
        }
        count_ = 0;
    }

    bool pointsOnly_;
    std::vector<QPointF> out_;
    QPoint last_;
    long column_ = 0;
    long count_ = 0;
    QPointF first_, low_, high_, lastInColumn_;
    long lowIndex_ = 0, highIndex_ = 0;
};

}  // namespace dvx::ui
