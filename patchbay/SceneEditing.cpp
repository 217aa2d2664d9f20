// The scene's editing: picking, selection, moving, panning, zooming, cable drags and drops, and keys.
//
// Implementation notes: links and unlinks are posted to the MessageServer,
// which runs them at once; the commands they submit add and delete cables of
// this scene while a mouse handler is running. So a handler reads what it
// needs of a cable (its link, its far connector) before it posts, and stops
// walking its hits after anything that can delete drawn objects (an unlink,
// a group change).
#include <cmath>
#include <memory>

#include <wx/event.h>
#include <wx/intl.h>

#include "engine/GizmolGroup.h"
#include "engine/LinkCommandSubmitter.h"
#include "engine/MessageServer.h"
#include "engine/OperationGizmolsLink.h"
#include "engine/OperationGizmolsUnlink.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/ChangeGroupCommand.h"
#include "patchbay/ClipboardCommandMaker.h"
#include "patchbay/Connector.h"
#include "patchbay/ControlPoint.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"

namespace sarnox {

namespace {

// Colour given to every cable addCable makes; the skin's per-kind cable colours are separate from
// this.
const GLColor kCableColor(0.3f, 0.3f, 1, 1);

/// The position of a channel id in a channel list (the list's end when absent).
std::size_t positionOf(const std::vector<ChannelInfo>& channels, int channelId) {
    // Linear scan; the first entry with that id wins, so a duplicated id maps to its earliest
    // position.
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].channelId == channelId) return i;
    // Returning the size lets callers start a loop there that runs zero times.
    return channels.size();
}

}  // namespace

// ---- Coordinates ----

void Scene::windowToScene(double px, double py, double& x, double& y) const {
    // Inverse of sceneToWindow: window origin top-left with y down, scene origin in the window's
    // middle with y up. Example: viewport 800x600, zoom 2, pan (10, 0), pixel (500, 100) gives x =
    // (500-400)/2-10 = 40 and y = (300-100)/2-0 = 100.
    const double w = viewport_[2], h = viewport_[3];
    const double zoom = getZoom();
    x = (px - w / 2) / zoom - position_.x;
    y = (h / 2 - py) / zoom - position_.y;
}

// Same numbers as windowToScene run backwards: scene (40, 100) gives px = (40+10)*2+400 = 500 and
// py = 300-(100+0)*2 = 100.
void Scene::sceneToWindow(double x, double y, double& px, double& py) const {
    const double w = viewport_[2], h = viewport_[3];
    const double zoom = getZoom();
    px = (x + position_.x) * zoom + w / 2;
    py = h / 2 - (y + position_.y) * zoom;
}

// Scene coordinates are rounded to the nearest whole unit because pickPoint takes integers, so
// 12.5 picks at 13.
std::vector<GLObject*> Scene::hitsAt(int px, int py) {
    double x, y;
    windowToScene(px, py, x, y);
    std::vector<GLObject*> hits;
    pickPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), hits);
    return hits;
}

// ---- Cables ----

Cable* Scene::addCable(const LinkDescription& link) {
    // The cable is made with the scene as its parent; if it is not alive, it is taken out with the
    // base removeChild, bypassing the scene's override, before being deleted.
    auto* cable = new Cable(this, link, kCableColor);
    if (cable->isAlive()) return cable;
    GLObject::removeChild(cable);
    delete cable;
    return nullptr;
}

// Only the first cable of the link goes; call again to remove duplicates.
bool Scene::removeCable(const LinkDescription& link) {
    Cable* cable = findCable(link);
    if (!cable) return false;
    removeChild(cable);
    delete cable;
    return true;
}

// ---- Picking and hits ----

bool Scene::pickAt(const wxMouseEvent& event) {
    // A true result means something changed that the caller may want redrawn: hits were handled or
    // an old highlight was cleared.
    if (!PatchbayShell::current().isDrawingEnabled() || needsGlSetUp_) return false;
    const std::vector<GLObject*> hits = hitsAt(event.GetX(), event.GetY());
    if (!hits.empty()) {
        handleHits(hits, event);
        return true;
    }
    if (highlighted_) {
        highlighted_->setHighlighted(false);
        highlighted_ = nullptr;
        return true;
    }
    return false;
}

bool Scene::onHover(const wxMouseEvent& event) {
    // The point is stored even when picking is skipped, so a later press or drag measures from it.
    setLastMouse(event.GetX(), event.GetY());
    return pickAt(event);
}

// Keeps at most one object highlighted; asking again for the current one does nothing.
void Scene::highlight(GLObject* object) {
    if (highlighted_ == object) return;
    if (highlighted_) highlighted_->setHighlighted(false);
    object->setHighlighted(true);
    highlighted_ = object;
}

// Walks the hits in order; what each does depends on the event kind and the current mode, and some
// branches return early to stop the walk.
void Scene::handleHits(const std::vector<GLObject*>& hits, const wxMouseEvent& event) {
    const bool ctrl = event.ControlDown();
    for (GLObject* object : hits) {
        if (!object || object == this) continue;
        if (event.LeftDown()) {
            auto* connector = dynamic_cast<Connector*>(object);
            if (connector && (mode_ == SceneMode::Idle || mode_ == SceneMode::Pressed)) {
                // A press on a connector starts a cable from it; the anchor is the last mouse
                // point, so onMouse must store it first. Later hits see CableDrag and start no
                // second cable.
                dragStart_ = connector;
                mode_ = SceneMode::CableDrag;
                setAnchor(lastMouse_[0], lastMouse_[1]);
                continue;
            }
            // A plain press on something unselected starts a new selection; Ctrl keeps the
            // existing one.
            if (mode_ == SceneMode::Pressed && !object->isSelected() && !ctrl) deselectAll();
            if (auto* handle = dynamic_cast<ControlPoint*>(object);
                handle && handle->isSelected() && handle->getParent() && handle->getParent()->isSelected()) {
                // A handle is grabbed only when both it and its cable are already selected; the
                // walk stops so nothing else gets selected.
                grabbedHandle_ = handle;
                mode_ = SceneMode::HandleGrabbed;
                return;
            }
            const bool wasSelected = object->isSelected();
            for (GLObject* hit : hits)
                if (hit && hit != this) hit->setSelected(true);
            // With Ctrl the clicked object ends opposite to how it began: a selected body
            // Ctrl-clicked is selected by the loop above, then cleared here.
            if (ctrl) object->setSelected(!wasSelected);
            continue;
        }
        if (event.LeftDClick()) {
            auto* body = dynamic_cast<Body*>(object);
            if (!body) continue;
            deselectAll();
            auto* group = dynamic_cast<GizmolGroup*>(body->getGizmol());
            if (group && ctrl) {
                // The command shows the group, which deletes every drawn object, the hits too.
                if (commands_ && group_) commands_->Submit(new ChangeGroupCommand(*group_, *group, patchbay_), true);
                group_ = group;
            } else {
                body->getGizmol()->createGui();
            }
            return;
        }
        // Release after a cable drag tries to drop on each hit; otherwise a band selects and a
        // hover highlights.
        if (mode_ == SceneMode::CableReleased) {
            if (drop(object, event) == DropResult::Stop) return;
        } else if (mode_ == SceneMode::RubberBand) {
            object->setSelected(true);
        } else {
            highlight(object);
        }
    }
}

Scene::DropResult Scene::drop(GLObject* target, const wxMouseEvent& event) {
    // A drop needs two different connectors of the same kind and opposite directions. On a miss
    // the mode drops to Idle, so the remaining hits are only highlighted.
    auto* to = dynamic_cast<Connector*>(target);
    Connector* from = dragStart_;
    if (!to || !from || to == from || to->getKind() != from->getKind() ||
        to->getDirection() == from->getDirection()) {
        mode_ = SceneMode::Idle;
        return DropResult::Continue;
    }
    // Two connectors on one body are not linked and the remaining hits are not tried; the group's
    // own connectors, whose parent is the scene, are exempt.
    if (to->getParent() == from->getParent() && to->getParent() != this) return DropResult::Stop;
    // The Output side is the producer whichever end the drag started from.
    Connector* producer = from->getDirection() == Connector::Output ? from : to;
    Connector* listener = producer == from ? to : from;
    if (!producer->getModule() || !listener->getModule() || !group_) {
        mode_ = SceneMode::Idle;
        return DropResult::Continue;
    }
    const std::string producerId = producer->getModule()->getId();
    const std::string listenerId = listener->getModule()->getId();
    if (event.ControlDown()) {
        linkChannels(producer->getIndex(), listener->getIndex(), producerId, listenerId);
    } else {
        // Channel ids are narrowed to 16 bits for the link; an existing link is not posted again.
        const LinkDescription link(producerId, static_cast<std::uint16_t>(producer->getIndex()), listenerId,
                                   static_cast<std::uint16_t>(listener->getIndex()));
        if (!group_->hasLink(link)) postLink(link);
    }
    mode_ = SceneMode::Idle;
    dragStart_ = nullptr;
    return DropResult::Continue;
}

void Scene::linkChannels(int producerChannel, int listenerChannel, const std::string& producerId,
                         const std::string& listenerId) {
    // Both modules are looked up by id again rather than taken from the connectors.
    Gizmol* producer = findGizmolById(producerId);
    Gizmol* listener = findGizmolById(listenerId);
    if (!producer || !listener || !group_) return;
    // Inside a group its own connectors are one module: its inputs feed its outputs.
    const bool sameModule = producer == listener;
    const std::vector<ChannelInfo>& walked = sameModule ? producer->getInputChannels() : producer->getOutputChannels();
    const std::vector<ChannelInfo>& searched = sameModule ? listener->getOutputChannels() : listener->getInputChannels();
    const bool searchInputs = !sameModule;
    // The listener's start is a position in its list, not a channel id; an id it lacks puts the
    // start at the list's end.
    const int listenerStart = static_cast<int>(positionOf(searched, listenerChannel));

    // One counter per channel type, types 0 to 3, so each type's matches are counted on their own
    // and passed to findChannel; channels of other types and those without a match are skipped.
    int counters[4] = {0, 0, 0, 0};
    std::vector<LinkDescription> links;
    // Walking starts at the producer channel's position; an id not in the list gives no links at
    // all.
    for (std::size_t i = positionOf(walked, producerChannel); i < walked.size(); ++i) {
        const int kind = static_cast<int>(walked[i].type);
        if (kind < 0 || kind > 3) continue;
        const int found = listener->findChannel(walked[i].type, counters[kind], searchInputs, listenerStart);
        if (found < 0) continue;
        ++counters[kind];
        LinkDescription link(producerId, walked[i].channelId, listenerId, static_cast<std::uint16_t>(found));
        if (!group_->hasLink(link)) links.push_back(link);
    }
    // All links are gathered and checked against the group before the first one is posted.
    for (const LinkDescription& link : links) postLink(link);
}

void Scene::postLink(const LinkDescription& link) {
    // Without a LinkCommandSubmitter as command processor or without a group, the post is silently
    // dropped.
    auto* submitter = dynamic_cast<LinkCommandSubmitter*>(commands_);
    if (!submitter || !group_) return;
    MessageServer::instance().post(std::make_unique<OperationGizmolsLink>(*group_, link, *submitter));
}

void Scene::postUnlink(const LinkDescription& link) {
    auto* submitter = dynamic_cast<LinkCommandSubmitter*>(commands_);
    if (!submitter || !group_) return;
    MessageServer::instance().post(std::make_unique<OperationGizmolsUnlink>(*group_, link, *submitter));
}

// ---- Buttons ----

void Scene::onMouse(const wxMouseEvent& event) {
    // The point is stored before the drawing check so that handleHits can anchor a cable at it.
    const int x = event.GetX(), y = event.GetY();
    setLastMouse(x, y);
    if (!PatchbayShell::current().isDrawingEnabled() || needsGlSetUp_) return;
    const bool ctrl = event.ControlDown();

    if (event.LeftDown() && mode_ != SceneMode::Idle && mode_ != SceneMode::Pressed) {
        // A gesture whose release never came (the capture was lost) ends here.
        mode_ = SceneMode::Idle;
        grabbedHandle_ = nullptr;
        dragStart_ = nullptr;
    }
    if (event.LeftUp()) {
        switch (mode_) {
            case SceneMode::Pressed:
                // Release after a plain press with no motion keeps the selection as it is.
                return;
            case SceneMode::HandleGrabbed:
                // Released before the mouse moved: the handle is let go.
                grabbedHandle_ = nullptr;
                mode_ = SceneMode::Idle;
                return;
            case SceneMode::Moving:
                // End of a move: back to Pressed, then the hit test below highlights what lies
                // under the release point.
                mode_ = SceneMode::Pressed;
                setAnchor(x, y);
                setBandSize(0, 0);
                break;
            case SceneMode::RubberBand: {
                // The band's window corners are sorted first. Example: anchor (100, 50), release
                // (40, 200) gives x 40..100 and y 50..200; since window y grows downwards, the
                // scene's lower-left corner comes from (40, 200).
                const int x1 = std::min(anchor_[0], x), x2 = std::max(anchor_[0], x);
                const int y1 = std::min(anchor_[1], y), y2 = std::max(anchor_[1], y);
                setAnchor(x, y);
                setBandSize(0, 0);
                double sx1, sy1, sx2, sy2;
                windowToScene(x1, y2, sx1, sy1);  // lower-left corner
                windowToScene(x2, y1, sx2, sy2);  // upper-right corner
                std::vector<GLObject*> hits;
                pickRect(static_cast<int>(std::lround(sx1)), static_cast<int>(std::lround(sy1)),
                         static_cast<int>(std::lround(sx2)), static_cast<int>(std::lround(sy2)), hits);
                if (!hits.empty()) {
                    handleHits(hits, event);
                    mode_ = SceneMode::Pressed;
                } else {
                    if (!ctrl) deselectAll();
                    mode_ = SceneMode::Idle;
                }
                return;
            }
            case SceneMode::CableDrag:
                // Falls through to the hit test below, where handleHits drops the cable on what
                // lies under the release point.
                mode_ = SceneMode::CableReleased;
                setAnchor(x, y);
                setBandSize(0, 0);
                break;
            default:
                break;
        }
    }

    const std::vector<GLObject*> hits = hitsAt(x, y);
    if (!hits.empty()) {
        if (mode_ == SceneMode::Idle || mode_ == SceneMode::Pressed) {
            mode_ = SceneMode::Pressed;
            handleHits(hits, event);
        } else if (mode_ == SceneMode::CableReleased) {
            handleHits(hits, event);
            mode_ = SceneMode::Idle;
        }
    } else {
        setAnchor(x, y);
        // Ctrl on empty space keeps the selection, except that a cable released over nothing
        // always ends the gesture.
        if (!ctrl || mode_ == SceneMode::CableReleased) {
            deselectAll();
            mode_ = SceneMode::Idle;
        }
    }
    // dragStart_ is never kept past the end of a gesture.
    if (mode_ == SceneMode::Idle) dragStart_ = nullptr;
}

// ---- Motion with the button held ----

bool Scene::onDrag(const wxMouseEvent& event) {
    // After a release nothing is dragged until the next press.
    if (needsGlSetUp_ || mode_ == SceneMode::CableReleased) return false;
    const int x = event.GetX(), y = event.GetY();
    const bool ctrl = event.ControlDown();

    if (mode_ == SceneMode::HandleGrabbed) {
        auto* cable = grabbedHandle_ ? dynamic_cast<Cable*>(grabbedHandle_->getParent()) : nullptr;
        if (!cable) {
            mode_ = SceneMode::Idle;
            grabbedHandle_ = nullptr;
            return false;
        }
        // The link and the far connector are read before the unlink is posted, because the post
        // runs at once and deletes this cable and its handles.
        const LinkDescription link = cable->getLink();
        Connector* farEnd = grabbedHandle_->getConnector() == cable->getProducerConnector()
                                ? cable->getListenerConnector()
                                : cable->getProducerConnector();
        grabbedHandle_ = nullptr;
        postUnlink(link);  // deletes the cable and its handles
        // The connector left loose becomes the start of a new cable drag, anchored at its window
        // position so the rubber cable starts from it.
        dragStart_ = farEnd;
        if (farEnd) {
            const GLVector at = farEnd->getPosition();
            double px, py;
            sceneToWindow(at.x, at.y, px, py);
            setAnchor(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
        }
        setLastMouse(x, y);
        mode_ = farEnd ? SceneMode::CableDrag : SceneMode::Idle;
        return true;
    }

    if ((mode_ == SceneMode::Idle || mode_ == SceneMode::Pressed) && ctrl) {
        // Ctrl-drag pans; window y grows downwards and scene y upwards, hence the minus.
        position_.x += static_cast<float>(x - lastMouse_[0]);
        position_.y -= static_cast<float>(y - lastMouse_[1]);
        setLastMouse(x, y);
        return true;
    }

    // During a cable drag the connector under the pointer is highlighted as the possible drop
    // target.
    if (mode_ == SceneMode::Idle || mode_ == SceneMode::CableDrag) pickAt(event);
    // The first motion settles the gesture: from empty space a rubber band, from a press a move.
    if (mode_ == SceneMode::Idle) mode_ = SceneMode::RubberBand;
    else if (mode_ == SceneMode::Pressed) mode_ = SceneMode::Moving;

    switch (mode_) {
        case SceneMode::Moving: {
            // The motion is turned into scene units, so at zoom 2 a 10-pixel drag moves the
            // selection 5 units; cables are left out of the translation.
            double fromX, fromY, toX, toY;
            windowToScene(lastMouse_[0], lastMouse_[1], fromX, fromY);
            windowToScene(x, y, toX, toY);
            std::vector<GLObject*> selected;
            collectSelected(selected);
            for (GLObject* object : selected)
                if (!dynamic_cast<Cable*>(object)) object->translateSelf(toX - fromX, toY - fromY, 0);
            markModified();
            setLastMouse(x, y);
            break;
        }
        case SceneMode::CableDrag:
        case SceneMode::RubberBand:
            // Band size is the signed offset from the anchor, negative when dragging up or left.
            setBandSize(x - anchor_[0], y - anchor_[1]);
            setLastMouse(x, y);
            break;
        default:
            return false;
    }
    return true;
}

void Scene::markModified() {
    // Every move step marks both the group and the shell's shown layout as modified.
    if (group_) group_->setModified(true);
    PatchbayShell::current().markShownLayoutModified();
}

// ---- Keys ----

void Scene::selectAll() {
    // Each direct child is asked; the group's own connectors refuse selection.
    for (GLObject* child : children_) child->setSelected(true);
}

void Scene::clampZoom() {
    // Keeps the group's zoom at 0.25 or more; without a group nothing is clamped.
    if (group_ && group_->getZoom() < 0.25f) group_->setZoom(0.25f);
}

void Scene::onKeyDown(const wxKeyEvent& event) {
    const bool ctrl = event.ControlDown();
    switch (event.GetKeyCode()) {
        case WXK_BACK:
            // Backspace goes up to the parent group through the command processor; at the top
            // group it does nothing.
            if (group_ && group_->getParentGroup() && commands_)
                commands_->Submit(new ChangeGroupCommand(*group_, *group_->getParentGroup(), patchbay_), true);
            break;
        case WXK_ESCAPE:
            deselectAll();
            break;
        case 'A':
        case 'a':
            if (ctrl) selectAll();
            break;
        case WXK_DELETE: {
            // The highlight is cleared before the delete, since the deleted objects may include
            // the highlighted one.
            if (highlighted_) highlighted_->setHighlighted(false);
            highlighted_ = nullptr;
            ClipboardCommandMaker* maker = PatchbayShell::current().clipboardCommandMaker();
            if (maker && patchbay_ && commands_)
                if (wxCommand* command =
                        maker->makeCutOrCopy(*patchbay_, ClipboardCommandMaker::Mode::Delete, _("Delete Selection")))
                    commands_->Submit(command, true);
            // Returns early, so this key skips the zoom clamp below.
            mode_ = SceneMode::Idle;
            return;
        }
        case WXK_HOME:
            // Home resets the pan and the group's zoom to 1.
            setPan(0, 0);
            if (group_) group_->setZoom(1.0f);
            break;
        case WXK_LEFT:
            // Arrows pan by 5 scene units; Ctrl with Left or Right does nothing, and with Up or
            // Down it zooms by 0.1.
            if (!ctrl) position_.x += 5;
            break;
        case WXK_RIGHT:
            if (!ctrl) position_.x -= 5;
            break;
        case WXK_UP:
            if (ctrl) zoomBy(0.1f);
            else position_.y -= 5;
            break;
        case WXK_DOWN:
            if (ctrl) zoomBy(-0.1f);
            else position_.y += 5;
            break;
        default:
            break;
    }
    // Applied after each key except Delete, so Ctrl+Down never brings the zoom below 0.25.
    clampZoom();
}

}  // namespace sarnox
