# run_stats.py: the percentiles the benchmark watchers print, imported by the watchers beside it.


def percentile(values, q):
    """The value at quantile q of sorted values (no interpolation)."""
    return values[int((len(values) - 1) * q)]


def report(label, times):
    """Prints p50 and p95 of each entry's runs (None: never on screen) after `label`, and answers
    the p95 of each entry that had any."""
    p95 = {}
    for what, values in times.items():
        done = sorted(v for v in values if v is not None)
        if not done:
            print(f"{what}: never on screen")
            continue
        p95[what] = percentile(done, 0.95)
        print(f"{label}, {what}: {len(done)} of {len(values)} runs, "
              f"p50 {percentile(done, 0.5):.0f} ms, p95 {p95[what]:.0f} ms")
    return p95
