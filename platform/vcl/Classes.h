// TObject, the event types and TComponent: the ownership model of the VCL.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The root of every object that an event can name as its sender.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component belongs to its owner: the owner frees, when it is freed itself,
// every component that it still owns. A component may be freed earlier (delete,
// or a std::unique_ptr that took it); it then leaves its owner's list.
class TComponent : public TObject {
public:
    // `AOwner` may be null: the creator then frees the component.
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // The owned component at `index` in the order of creation; std::out_of_range outside.
    TComponent* Components(int index) const;
    // The owned component called `name` (compared without regard to ASCII case), or null.
    TComponent* FindComponent(const std::string& name) const;

    std::string Name;

protected:
    enum class TOperation { opInsert, opRemove };

    // Tells the owner that `component` joined or leaves its list.
    virtual void Notification(TComponent* component, TOperation operation);

    // Frees every owned component, the last created first. A class whose
    // components refer to its own members calls it first in its destructor,
    // while those members still exist.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

// Creates a component that `owner` frees, as TFoo.Create(Owner) does.
template <class T, class... Args>
T* CreateOwned(TComponent* owner, Args&&... args)
{
    // The constructor hands the new object to `owner` before it returns.
    return new T(owner, std::forward<Args>(args)...);
}
