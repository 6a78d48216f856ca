#pragma once
// Pages of a dialog built when first needed rather than at open.
//
// A DemandPage builds its page's controls once: when its tab is first shown
// (TfrmDialog::AddDemandPage registers the page with its tab control and
// calls ensure() there) or when any control of it is asked for.
// The controls are held in OnDemand pointers, which read like plain
// pointers: using one (->, *, or as a T*) builds its page first, so code
// that reaches a control always finds it made. built() and get() look
// without building, for the paths that must not make a page they do not
// need (the commit of a page never shown, the form going away).
//
// Main thread only.

#include <functional>

namespace components {

class DemandPage {
public:
    DemandPage() = default;
    explicit DemandPage(std::function<void()> build) : build_(std::move(build)) {}
    DemandPage(const DemandPage&) = delete;
    DemandPage& operator=(const DemandPage&) = delete;

    void setBuild(std::function<void()> build) { build_ = std::move(build); }
    // Builds the page unless it is built (or being built) already.
    void ensure() {
        if (built_ || !build_) return;
        built_ = true;
        // The builder may reach its own controls: they read as built.
        std::function<void()> build = std::move(build_);
        build();
    }
    bool built() const { return built_; }

private:
    std::function<void()> build_;
    bool built_ = false;
};

template <class T>
class OnDemand {
public:
    explicit OnDemand(DemandPage& page) : page_(&page) {}
    OnDemand(const OnDemand&) = delete;
    OnDemand& operator=(const OnDemand&) = delete;
    OnDemand& operator=(T* control) {
        control_ = control;
        return *this;
    }

    T* operator->() const { return demand(); }
    T& operator*() const { return *demand(); }
    operator T*() const { return demand(); }
    // Without building: null while the page is not built.
    T* get() const { return control_; }
    bool built() const { return page_->built(); }

private:
    T* demand() const {
        page_->ensure();
        return control_;
    }
    DemandPage* page_;
    T* control_ = nullptr;
};

} // namespace components
