#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "core/error.hpp"
#include "ui/app_updates.hpp"
#include "ui/window.hpp"

namespace brivanta::ui {

template <class T> class WeakEntity;

// Refreshes a window if it is still open.
void redraw_window(App& app, WindowHandle handle);

// A model object shared between views: `update` changes it, `notify` tells observers (windows
// redraw), `emit_event` sends typed events to subscribers. Copies are strong handles of one object;
// UI thread only.
template <class T> class Entity {
public:
    template <class... Args> static Entity make(Args&&... args) {
        Entity e;
        e.cell_ = std::make_shared<Cell>(T(std::forward<Args>(args)...));
        return e;
    }

    const T& read() const { return cell_->value; }
    // Runs `fn` on the value and notifies observers afterwards.
    template <class Fn> auto update(Fn&& fn) -> decltype(fn(std::declval<T&>())) {
        struct NotifyAtEnd {
            Entity& e;
            ~NotifyAtEnd() { e.notify(); }
        } at_end{*this};
        return fn(cell_->value);
    }
    // Inside an update of the application the observers run when the outermost update ends.
    void notify() {
        run_effect([cell = cell_] {
            // Runs copies, so an observer may unsubscribe itself while running; one dropped by an
            // earlier observer in this round is skipped, as its owner may be gone.
            auto observers = cell->observers;
            for (auto& [id, fn] : observers)
                if (cell->observers.contains(id)) fn();
        });
    }
    Subscription observe(std::function<void()> observer) {
        const auto id = cell_->next_id++;
        cell_->observers[id] = std::move(observer);
        return Subscription([weak = std::weak_ptr<Cell>(cell_), id] {
            if (auto cell = weak.lock()) cell->observers.erase(id);
        });
    }
    // Redraws `window` whenever the entity notifies.
    Subscription observe_in(Window& window) {
        App* app = &window.app();
        const WindowHandle handle = window.handle();
        return observe([app, handle] { redraw_window(*app, handle); });
    }

    template <class Event> Subscription subscribe(std::function<void(const Event&)> handler) {
        const auto id = cell_->next_id++;
        cell_->subscribers.emplace(id, std::pair{std::type_index(typeid(Event)),
                                                 std::function<void(const void*)>(
                                                     [handler = std::move(handler)](const void* e) {
                                                         handler(*static_cast<const Event*>(e));
                                                     })});
        return Subscription([weak = std::weak_ptr<Cell>(cell_), id] {
            if (auto cell = weak.lock()) cell->subscribers.erase(id);
        });
    }
    // Not `emit`: Qt defines that word as a macro in every file that includes its headers.
    template <class Event> void emit_event(const Event& event) {
        auto subscribers = cell_->subscribers;
        for (auto& [id, entry] : subscribers)
            if (entry.first == typeid(Event) && cell_->subscribers.contains(id))
                entry.second(&event);
    }

    WeakEntity<T> downgrade() const;
    bool operator==(const Entity& other) const { return cell_ == other.cell_; }

private:
    friend class WeakEntity<T>;
    struct Cell {
        explicit Cell(T v) : value(std::move(v)) {}
        T value;
        std::uint64_t next_id = 1;
        std::map<std::uint64_t, std::function<void()>> observers;
        std::map<std::uint64_t, std::pair<std::type_index, std::function<void(const void*)>>>
            subscribers;
    };
    std::shared_ptr<Cell> cell_;
};

// Does not keep the entity alive; updates through it fail once the entity is gone.
template <class T> class WeakEntity {
public:
    std::optional<Entity<T>> upgrade() const {
        Entity<T> e;
        e.cell_ = cell_.lock();
        if (!e.cell_) return std::nullopt;
        return e;
    }
    template <class Fn> auto update(Fn&& fn) -> core::Result<decltype(fn(std::declval<T&>()))> {
        auto e = upgrade();
        if (!e) return core::Error::not_found({"对象已释放", "The object no longer exists"});
        if constexpr (std::is_void_v<decltype(fn(std::declval<T&>()))>) {
            e->update(std::forward<Fn>(fn));
            return {};
        } else {
            return e->update(std::forward<Fn>(fn));
        }
    }

private:
    friend class Entity<T>;
    std::weak_ptr<typename Entity<T>::Cell> cell_;
};

template <class T> WeakEntity<T> Entity<T>::downgrade() const {
    WeakEntity<T> weak;
    weak.cell_ = cell_;
    return weak;
}

} // namespace brivanta::ui
