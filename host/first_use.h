// Tables that the standards' rules generate, built the first time they are
// needed rather than carried in the library's text: the controllers' code
// space is small, their zero-filled static memory is not counted in it.
#pragma once

namespace bcfilt {

// `fill` writes the whole table (it starts zero-filled, as static memory).
template <typename Table, void (*fill)(Table&)> class built_on_first_use {
  public:
    const Table& get() {
        if (!built_) {
            fill(table_);
            built_ = true;
        }
        return table_;
    }

  private:
    Table table_;
    bool built_;
};

} // namespace bcfilt
