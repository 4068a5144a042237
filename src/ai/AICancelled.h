#pragma once

#include <exception>

// The calling task was stopped while an AI request waited; callers show nothing for it.
class AICancelled : public std::exception {
public:
    const char *what() const noexcept override;
};
