// The annotation types: comments, the date, the scalar and vector
// converters, wire labels and wire positioners. None of them computes
// anything (their catalogue routine is evaluateNothing: the wire types pass
// their signal through by signal resolution); their records give their
// faces and dialogs.
#include "blocks/block_routines.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"

namespace dvx {
namespace {

constexpr BlockBehavior kComment{
    .evaluate = evaluateNothing,
    .face = {FaceSize::comment, "comment"},
    .dialog = BlockDialog::changeParameters,
    .widget = BlockWidget::commentEditor,
    .gestures = kRightClickTogglesEditing | kCornerDragSizes,
    .file = {"comment"},
};
constexpr BlockBehavior kDate{
    .evaluate = evaluateNothing,
    .face = {FaceSize::label, "boxedLabel"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kConverter{
    .evaluate = evaluateNothing, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
constexpr BlockBehavior kWireLabel{
    .evaluate = evaluateNothing,
    .face = {FaceSize::wireLabel, "boxedLabel"},
    .dialog = BlockDialog::rename,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kWirePositioner{
    .evaluate = evaluateNothing,
    .face = {FaceSize::wirePositioner, "wirePositioner"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerAnnotationBlocks() {
    registerBlockBehavior("comment", kComment);
    registerBlockBehavior("date", kDate);
    registerBlockBehavior("scalarToVec", kConverter);
    registerBlockBehavior("vecToScalar", kConverter);
    registerBlockBehavior("wireLabel", kWireLabel);
    registerBlockBehavior("wirePositioner", kWirePositioner);
}

}  // namespace dvx
