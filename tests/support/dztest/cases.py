"""One case of a test's loop: a failure inside it names the case."""
import contextlib


@contextlib.contextmanager
def case(*label, **values):
    try:
        yield
    except AssertionError as e:
        e.add_note('in the case ' + ', '.join([str(x) for x in label] +
                                              ['%s=%r' % kv for kv in values.items()]))
        raise
