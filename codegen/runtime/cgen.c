/*
 * cgen.c - the run-time library behind cgen.h. Plain C17, no other
 * library than libm.
 *
 * The stepping mirrors the simulator's run loop for the three methods a
 * generated file can name:
 *   Euler (170)        x := x + d h
 *   Trapezoidal (171)  one further evaluation at T + h with the states
 *                      unchanged; x := x + (d_prev + d) h / 2, d_prev := d
 *                      (0 in the first step)
 *   RK2 (172)          x_mid := x + d h/2, evaluation at T + h/2,
 *                      x := x0 + 2 d_mid h/2
 * Only the first evaluation of a step records exports and plots; time
 * delays shift their line as the block does; linear blocks act once per their period (an
 * evaluation less than 0.999 of it after the last update keeps the output),
 * unit delays latch at most once per 0.49 step, cross detectors sample once
 * the time has moved on by 1% of a step, as the simulator's blocks do.
 */
#define DRAVEX_CGEN_LIBRARY
#include "cgen.h"

#include <float.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Tables a generated file may lack. */
__attribute__((weak)) TIME_DELAY_INFO timeDelayInfo[1];
__attribute__((weak)) DATA_FILE_INFO importBuf[1];
__attribute__((weak)) XFERFUN_INFO xferFunInfo[1];
__attribute__((weak)) const char *const cgenCheckedBlocks[] = {0};

/* Stays 1 until startSim finishes the first step; crossDetect reads it to hold its output during
   that step. */
int isFirstTime = 1;

#define MAX_FILES 64
#define MAX_SLOTS 256
#define MAX_COLUMNS 32

static struct {
    void (*step)(void);
    int states;
    int unitDelays;
    double start, end, h;
    int method;
    int recording;        /* the first evaluation of a step */
    int lastPass;
    double stepSize;      /* the simulator's step while evaluating */
    double *previousSlope;
    /* Reset integrators: the reset input's logic value and the reset value
     * as the last evaluation left them (set by cgenReset). */
    unsigned char *resetOn;
    double *resetValue;
    int crossSlot;
    double crossLast[MAX_SLOTS];
    double crossPrevious[MAX_SLOTS];
    double crossSampleTime[MAX_SLOTS];
    double crossOutput[MAX_SLOTS];
    FILE *plot;
    int stopRequest;      /* set by stop and error blocks; taken at the next step */
    int stopCode;
    int blockError;       /* a block reported an error: exit 4 */
    struct timespec startClock;
} run;

/* ---- Export files --------------------------------------------------------- */

/* Rows go to "<name>.part" as they are recorded, so memory does not grow
 * with the run; simExportClose renames it over the file (a failed write
 * leaves the old file and is reported). */
typedef struct {
    FILE *out;
    char *part;        /* the temporary file's name */
    int decimation, counter;
    int failed;
} ExportFile;

static ExportFile exports[MAX_FILES];

/* Infinity is written as 1e999, which strtod overflows back to infinity when readTable loads the
   file. */
static void writeNumber(FILE *out, double v, int precision) {
    if (isnan(v))
        fputs("1.#QNAN", out);
    else if (isinf(v))
        fputs(v < 0 ? "-1e999" : "1e999", out);
    else
        fprintf(out, "%.*g", precision, v);
}

static int exportPrecision(const DATA_FILE_INFO *f) {
    return f->precision < 2 ? 2 : f->precision > 32 ? 32 : f->precision;
}

void simExportInit(int file) {
    if (file < 0 || file >= MAX_FILES) return;
    DATA_FILE_INFO *f = &importBuf[file];
    ExportFile *e = &exports[file];
    double decimation = run.h > 0 ? trunc(f->interval / run.h - 0.5) : 0;
    if (!(decimation > 0)) decimation = 0;
    if (decimation > 65535) decimation = 65535;
    e->decimation = (int)decimation;
    e->counter = 0;
    e->failed = 0;
    free(e->part);
    e->part = malloc(strlen(f->name) + sizeof ".part");
    if (!e->part) {
        e->failed = 1;
        return;
    }
    strcpy(e->part, f->name);
    strcat(e->part, ".part");
    e->out = fopen(e->part, "wb");
    if (!e->out) {
        fprintf(stderr, "Dravex: Cannot open %s\n", e->part);
        e->failed = 1;
        run.blockError = 1;
        return;
    }
    if (f->timeColumn) {
        fputs("#T=1", e->out);
    } else {
        fputs("#I=", e->out);
        writeNumber(e->out, f->start, 6);
        fputc(',', e->out);
        writeNumber(e->out, f->end, 6);
        fputc(',', e->out);
        writeNumber(e->out, (e->decimation + 1.0) * run.h, 6);
    }
    fprintf(e->out, "; %s (generated code)\n", f->name);
}

void cgenExport(int file, int count, ...) {
    if (!run.recording || file < 0 || file >= MAX_FILES) return;
    ExportFile *e = &exports[file];
    if (!e->out) return;
    if (e->counter > 0 && !run.lastPass) {
        --e->counter;
        return;
    }
    if (e->counter == 0) e->counter = e->decimation;
    const DATA_FILE_INFO *f = &importBuf[file];
    const int precision = exportPrecision(f);
    if (f->timeColumn) {
        fputc('\t', e->out);
        writeNumber(e->out, T, precision);
    }
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        fputc('\t', e->out);
        writeNumber(e->out, va_arg(args, double), precision);
    }
    va_end(args);
    fputc('\n', e->out);
}

void simExportClose(int file) {
    if (file < 0 || file >= MAX_FILES) return;
    DATA_FILE_INFO *f = &importBuf[file];
    ExportFile *e = &exports[file];
    if (e->out) {
        const int written = !ferror(e->out);
        const int closed = fclose(e->out) == 0;
        e->out = NULL;
        if (written && closed && rename(e->part, f->name) == 0) {
            free(e->part);
            e->part = NULL;
            return;
        }
        fprintf(stderr, "Dravex: Cannot write %s; the file was left as it was\n", f->name);
        remove(e->part);
        run.blockError = 1;
    }
    free(e->part);
    e->part = NULL;
}

/* ---- Import and map files ------------------------------------------------- */

typedef struct {
    double *values;   /* rows x columns */
    int rows, columns;
    double start, interval;
    int timeColumn;
} DataTable;

static DataTable tables[MAX_FILES];

/* Loads a whole file into rows of MAX_COLUMNS doubles. A table loaded earlier under the same index
   is freed first, and a file that cannot be opened leaves the table empty, for which import and
   cgenMap1d return 0. */
static void readTable(int file) {
    if (file < 0 || file >= MAX_FILES) return;
    DATA_FILE_INFO *f = &importBuf[file];
    DataTable *t = &tables[file];
    free(t->values);
    memset(t, 0, sizeof *t);
    /* These values from the generated table are defaults; a #I= or #T= line in the file replaces
       them. */
    t->start = f->start;
    t->interval = f->interval;
    t->timeColumn = f->timeColumn;
    FILE *in = fopen(f->name, "rb");
    if (!in) {
        fprintf(stderr, "Cannot open %s\n", f->name);
        return;
    }
    char line[4096];
    int capacity = 0;
    while (fgets(line, sizeof line, in)) {
        if (line[0] == '#') {
            double a, b, c;
            int column;
            /* All three numbers must be present for the line to count, but the end value is not
               kept, since the rows themselves show where the data stops. */
            if (sscanf(line, "#I=%lf,%lf,%lf", &a, &b, &c) == 3) {
                t->start = a;
                t->interval = c;
            } else if (sscanf(line, "#T=%d", &column) == 1) {
                t->timeColumn = column;
            }
            continue;
        }
        double row[MAX_COLUMNS];
        int n = 0;
        char *p = line;
        while (n < MAX_COLUMNS) {
            while (*p == ' ' || *p == '\t' || *p == ',') ++p;
            char *end = NULL;
            const double v = strtod(p, &end);
            /* strtod leaves end at p when it finds no number, so trailing text or the line end
               finishes the row. */
            if (end == p) break;
            row[n++] = v;
            p = end;
        }
        /* Blank lines and lines that start with text add no row, so they do not shift the time of
           the rows after them. */
        if (n == 0) continue;
        if (t->columns == 0) t->columns = n;
        if (t->rows == capacity) {
            capacity = capacity ? 2 * capacity : 256;
            double *values = realloc(t->values, sizeof(double) * (size_t)capacity * MAX_COLUMNS);
            if (!values) break;
            t->values = values;
        }
        /* Short rows are filled with zeros, so cell() can read each of the MAX_COLUMNS columns
           without a check. */
        for (int i = 0; i < MAX_COLUMNS; ++i) t->values[(size_t)t->rows * MAX_COLUMNS + i] = i < n ? row[i] : 0;
        ++t->rows;
    }
    fclose(in);
}

void simInitImport(int file) { readTable(file); }
void simInitMap(int file) { readTable(file); }

/* Does no range check; callers make sure that row and column lie inside the table first. */
static double cell(const DataTable *t, int row, int column) {
    return t->values[(size_t)row * MAX_COLUMNS + column];
}

/* Interpolated column `column` (0-based) at time T. */
double import(int file, int column) {
    if (file < 0 || file >= MAX_FILES) return 0;
    const DataTable *t = &tables[file];
    if (t->rows <= 0 || column < 0 || column >= MAX_COLUMNS) return 0;
    if (t->rows == 1) return cell(t, 0, column);
    /* i is the row where the segment around T begins and f the position within it. i stops at rows
       - 2 so that row i + 1 exists; a T before the first or after the last row therefore
       extrapolates along the end segment. With neither a time column nor an interval both stay 0
       and the first row is returned. */
    int i = 0;
    double f = 0;
    if (t->timeColumn) {
        const int tc = t->timeColumn >= 1 && t->timeColumn <= MAX_COLUMNS ? t->timeColumn - 1 : 0;
        while (i < t->rows - 2 && T >= cell(t, i + 1, tc)) ++i;
        const double t0 = cell(t, i, tc), t1 = cell(t, i + 1, tc);
        /* Two rows with the same time would divide by zero; the earlier row's value is taken
           instead. */
        f = t1 != t0 ? (T - t0) / (t1 - t0) : 0;
    } else if (t->interval != 0) {
        /* For start 0, interval 0.5, five rows and T = 1.25 the position is 2.5, so i = 2 and f =
           (1.25 - 1.0) / 0.5 = 0.5, halfway between rows 2 and 3. */
        const double position = (T - t->start) / t->interval;
        const int lastSegment = t->rows - 2;
        i = !(position > 0) ? 0 : position >= lastSegment ? lastSegment : (int)position;
        f = (T - (t->start + t->interval * i)) / t->interval;
    }
    double v = cell(t, i, column);
    if (i < t->rows - 1) v += (cell(t, i + 1, column) - v) * f;
    return v;
}

/* One-dimensional map: column 0 holds x, column `output` the values. */
double cgenMap1d(int file, int output, double x) {
    if (file < 0 || file >= MAX_FILES) return 0;
    const DataTable *t = &tables[file];
    /* Output 0 is refused because that column holds x. */
    if (t->rows <= 0 || output < 1 || output >= MAX_COLUMNS) return 0;
    if (t->rows == 1) return cell(t, 0, output);
    /* The search stops at the first row whose successor lies above x, so column 0 has to ascend.
       An x outside the map extrapolates along the first or last segment. */
    int i = 0;
    while (i < t->rows - 2 && x >= cell(t, i + 1, 0)) ++i;
    const double x0 = cell(t, i, 0), x1 = cell(t, i + 1, 0);
    const double f = x1 != x0 ? (x - x0) / (x1 - x0) : 0;
    const double v = cell(t, i, output);
    return v + (cell(t, i + 1, output) - v) * f;
}

/* The segment of v among n breakpoints b(0) .. b(n-1) read with `stride`
 * from `first`, starting the search at *hint (the simulator's search: a
 * decreasing run is searched negated; values beyond the ends give the end
 * segments, extrapolated). */
static int findSegment(const double *first, int stride, int last, int *hint, double v, double *fraction) {
    *fraction = 0;
    if (last < 1) return 0;
    const double sign = first[(size_t)last * stride] < first[0] ? -1.0 : 1.0;
#define POINT(k) (sign * first[(size_t)(k) * stride])
    const double x = sign * v;
    int i = (*hint < 0 || *hint > last - 1) ? 0 : *hint;
    double lo = POINT(i), hi = POINT(i + 1);
    if (x < lo) {
        while (lo > x && i > 0) {
            --i;
            hi = lo;
            lo = POINT(i);
        }
    } else if (x >= POINT(last)) {
        i = last - 1;
        lo = POINT(i);
        hi = POINT(last);
    } else {
        while (hi < x && i < last - 1) {
            ++i;
            lo = hi;
            hi = POINT(i + 1);
        }
    }
#undef POINT
    *fraction = hi == lo ? 0.0 : (x - lo) / (hi - lo);
    *hint = i;
    return i;
}

static double lerp(double a, double b, double f) { return a + (b - a) * f; }

static int mapHints[MAX_FILES][2];

/* Row 0 holds the n x breakpoints, rows 1 .. m a y breakpoint in column 0
 * and the n values after it. */
double cgenMap2d(int file, double x, double y) {
    if (file < 0 || file >= MAX_FILES) return 0;
    const DataTable *t = &tables[file];
    const int n = t->columns, m = t->rows - 1;
    if (n < 1 || m < 1 || n >= MAX_COLUMNS) return 0;
    double fx = 0, fy = 0;
    int sx = 0, sy = 0;
    if (n > 1) sx = findSegment(&t->values[0], 1, n - 1, &mapHints[file][0], x, &fx);
    if (m > 1) sy = findSegment(&t->values[MAX_COLUMNS], MAX_COLUMNS, m - 1, &mapHints[file][1], y, &fy);
    const int c0 = sx + 1, c1 = n > 1 ? sx + 2 : c0;
    const int r0 = sy + 1, r1 = m > 1 ? sy + 2 : r0;
    const double p = lerp(cell(t, r0, c0), cell(t, r0, c1), fx);
    const double q = lerp(cell(t, r1, c0), cell(t, r1, c1), fx);
    return lerp(p, q, fy);
}

/* ---- Checked blocks ----------------------------------------------------------- */

static double checkedOutput[MAX_SLOTS];
static char checkedMark[MAX_SLOTS];

static const char *checkedName(int slot) {
    for (int i = 0; i <= slot; ++i)
        if (!cgenCheckedBlocks[i]) return "?";
    return cgenCheckedBlocks[slot];
}

/* Marks the block and reports it once; its output stays at the last good
 * value. */
static double failed(int slot, const char *message) {
    if (slot < 0 || slot >= MAX_SLOTS) return 0;
    run.blockError = 1;
    if (!checkedMark[slot]) {
        checkedMark[slot] = 1;
        fprintf(stderr, "Dravex: %s [block %s]\n", message, checkedName(slot));
    }
    return checkedOutput[slot];
}

static double good(int slot, double v) {
    if (slot >= 0 && slot < MAX_SLOTS) checkedOutput[slot] = v;
    return v;
}

double cgenDivide(double x, double y, int slot) { return y == 0 ? failed(slot, "Divide by zero") : good(slot, x / y); }
double cgenSqrt(double x, int slot) { return x >= 0 ? good(slot, sqrt(x)) : failed(slot, "Negative arg to sqrt"); }
double cgenLn(double x, int slot) { return x >= 0 ? good(slot, log(x)) : failed(slot, "Domain error in natural log"); }
double cgenLog10(double x, int slot) { return x >= 0 ? good(slot, log10(x)) : failed(slot, "Domain error in log10"); }
double cgenAsin(double x, int slot) {
    return x >= -1 && x <= 1 ? good(slot, asin(x)) : failed(slot, "Domain error in arc sin");
}
double cgenAcos(double x, int slot) {
    return x >= -1 && x <= 1 ? good(slot, acos(x)) : failed(slot, "Domain error in arc cos");
}
double cgenSin(double x, int slot) {
    return fabs(x) <= 2147130000.0 ? good(slot, sin(x)) : failed(slot, "Domain error in sin");
}
double cgenCos(double x, int slot) {
    return fabs(x) <= 2147130000.0 ? good(slot, cos(x)) : failed(slot, "Domain error in cos");
}

/* Toward zero to 32 bits as the processor converts: out of range or NaN
 * gives -2147483648. */
static int truncToInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return (int)(-2147483647 - 1);
    return (int)d;
}

short cgenLogic(double x) { return (short)(unsigned short)((unsigned)truncToInt32(x) & 0xFFFFu); }

void cgenStop(double x, int slot) {
    (void)slot;
    if (!run.recording) return;
    const short code = cgenLogic(x);
    if (code > 0 && run.stopRequest == 0 && run.stopCode == 0) run.stopRequest = code;
}

void cgenError(double x, int slot) {
    if (!run.recording || cgenLogic(x) == 0) return;
    if (run.stopRequest == 0 && run.stopCode == 0) run.stopRequest = 2;
    failed(slot, "Error block");
}

double cgenRealTime(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - run.startClock.tv_sec) * 1000.0 +
           (double)(now.tv_nsec - run.startClock.tv_nsec) / 1e6;
}

double cgenInt(double x) { return (double)truncToInt32(x); }

double cgenAtan2(double y, double x) { return y == 0 && x == 0 ? 0 : atan2(y, x); }

int simExitCode(void) { return run.blockError ? 4 : 0; }

/* ---- State, delay and sampling blocks -------------------------------------- */

void cgenLimit(DOUBLE *state, double high, double low) {
    double v = *state;
    if (v > high)
        v = high;
    else if (v < low)
        v = low;
    else
        return;
    *state = v;
    /* A state set from outside starts the method afresh. */
    const long i = (long)(state - integOut);
    /* The distance from integOut gives the state's index. With the slope cleared, the next
       trapezoidal update of this state adds (0 + d) h / 2. The range check skips pointers that are
       not states of this run. */
    if (run.previousSlope && i >= 0 && i < run.states) run.previousSlope[i] = 0;
}

static short logicValue(double x);

void cgenReset(int state, double reset, double value) {
    if (!run.resetOn || state < 0 || state >= run.states) return;
    run.resetOn[state] = cgenLogic(reset) != 0;
    run.resetValue[state] = value;
}

/* The reset rule of a state pass: a reset integrator whose reset input is
 * on takes the reset value as its state instead of moving (the state at
 * the step's start too), the previous slope taken from its derivative. */
static int resetRule(int i) {
    if (!run.resetOn || !run.resetOn[i]) return 0;
    integOut[i] = integOut1[i] = run.resetValue[i];
    run.previousSlope[i] = derivIn[i];
    return 1;
}

void cgenResetAfterClamp(int state) {
    if (state >= 0 && state < run.states) resetRule(state);
}

static double lastLatch[MAX_SLOTS];
/* Set when a pulse has moved the output and cleared once cgenLatchDelay has stored the new sample,
   so each accepted pulse takes one sample. */
static int latchPending[MAX_SLOTS];
/* Lets the first pulse through whatever the start time, as lastLatch holds no real time before it. */
static int latchSeen[MAX_SLOTS];

double cgenUnitDelay(double clock, double input, int index) {
    (void)input;
    if (index < 0 || index >= MAX_SLOTS) return 0;
    /* The trapezoidal evaluation at T + h and the first one of the next step fall on the same
       time; the 0.49 h gap makes them count as one pulse. Evaluations half a step apart can still
       latch separately. */
    if (logicValue(clock) != 0 && (!latchSeen[index] || T - lastLatch[index] >= 0.49 * run.h)) {
        /* The output takes the sample stored at the previous pulse, not the present input. This
           lets a diagram feed a delay's output back to its own input, as the new input is only
           stored later by cgenLatchDelay. */
        delayOut[index] = delayIn[index];
        latchPending[index] = 1;
        latchSeen[index] = 1;
        lastLatch[index] = T;
    }
    return delayOut[index];
}

void cgenLatchDelay(double clock, double input, int index) {
    (void)clock;
    if (index < 0 || index >= MAX_SLOTS || !latchPending[index]) return;
    delayIn[index] = input;
    latchPending[index] = 0;
}

/* Truncates a clock value to an integer and keeps its low 16 bits: 0.7 gives 0, 1.9 gives 1 and
   65536 gives 0. */
static short logicValue(double x) {
    /* Tested before the cast because converting NaN or a value beyond the int range is undefined
       in C. */
    if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
    return (short)(unsigned short)((unsigned int)(int)x & 0xFFFFu);
}

double cgenSampleHold(double clock, double input, int index) {
    if (logicValue(clock) != 0) SHBuf[index] = input;
    return SHBuf[index];
}

/* The continuous delay line, as the time-delay block keeps it: a ring of n
 * samples taken every c steps (c whole steps, so that n stays within the
 * buffer), laid out again when the delay changes; each evaluation at or
 * after the next sample time outputs the oldest sample and writes the
 * input in its place. A delay below half a sample passes the input. */
typedef struct {
    int started;
    int head, length;
    double currentDelay, lastShift, interval, initial, out;
} DelayLine;

static DelayLine lines[MAX_SLOTS];

static void shrinkLine(DelayLine *l, double *s, int n) {
    if (n == 0) {
        l->head = 0;
    } else if (l->head < n - 1) {
        memmove(s + l->head + 1, s + l->head + 1 + (l->length - n), sizeof(double) * (size_t)(n - l->head - 1));
    } else if (l->head > n - 1) {
        memmove(s, s + l->head - n + 1, sizeof(double) * (size_t)n);
        l->head = n - 1;
    }
}

static void growLine(DelayLine *l, double *s, int n, double fill) {
    const int added = n - l->length;
    const int head = l->length == 0 ? -1 : l->head;
    const int oldest = l->length - head - 1;
    memmove(s + head + 1 + added, s + head + 1, sizeof(double) * (size_t)oldest);
    for (int i = 0; i < added; ++i) s[head + 1 + i] = fill;
    l->head = head + added;
}

static void relayLine(DelayLine *l, TIME_DELAY_INFO *d, double delay, double fill) {
    const double h = run.h;
    if (!(h > 0.0)) return;
    int nMax = d->capacity;
    if (nMax > 8191) nMax = 8191;
    if (nMax < 2) nMax = 2;
    const double stepsInDelay = floor(delay / h + 0.4999);
    const unsigned whole = stepsInDelay < 4.0e9 ? (unsigned)stepsInDelay : 4000000000u;
    const unsigned c = whole / (unsigned)nMax + 1u;
    const double samples = delay / (c * h) + 0.49;
    const int n = samples >= nMax ? nMax : (int)samples;
    if (n == l->length) return;
    if (n < l->length)
        shrinkLine(l, d->buf, n);
    else
        growLine(l, d->buf, n, fill);
    l->interval = c * h;
    l->length = n;
    l->currentDelay = delay;
}

double simTimeDelay(int index, double requested, double input) {
    if (index < 0 || index >= MAX_SLOTS) return input;
    TIME_DELAY_INFO *d = &timeDelayInfo[index];
    DelayLine *l = &lines[index];
    if (!d->buf || d->capacity <= 0) return input;
    if (!l->started) {
        l->started = 1;
        l->initial = d->buf[0];
        l->out = l->initial;
        l->lastShift = -1e50;
    }
    const double delay = requested > 0.0 ? requested : 0.0;
    if (delay != l->currentDelay) relayLine(l, d, delay, isFirstTime ? l->initial : input);
    if (l->length == 0) {
        l->out = input;
        return input;
    }
    if (T < l->lastShift + 0.9999 * l->interval) return l->out;
    int i = l->head + 1;
    if (i >= l->length) i = 0;
    l->out = d->buf[i];
    d->buf[i] = input;
    l->head = i;
    l->lastShift = T;
    return l->out;
}

/* ---- Linear blocks ----------------------------------------------------------- */

static double *elements(MATRIX *m) { return m->el; }

#define MAX_LINEAR_OUTPUTS 32

/* Outputs of each linear block as of its last update. */
static double heldOutputs[MAX_SLOTS][MAX_LINEAR_OUTPUTS];

/* Updates linear block `index` when its period has passed and returns its
 * output `port` (0-based). */
static double linearOutput(int index, const double *u, int m, int port) {
    if (index < 0 || index >= MAX_SLOTS || port < 0 || port >= MAX_LINEAR_OUTPUTS) return 0;
    XFERFUN_INFO *s = &xferFunInfo[index];
    double *held = heldOutputs[index];
    const int states = s->State ? s->State->rows : 0;
    const double period = s->discrete ? s->dT : states > 0 ? run.h : 0.0;
    if (T < s->lastUpdate + 0.999 * period) return held[port];
    if (states == 0 || !s->C || s->C->rows == 0) {
        held[0] = (m > 0 ? u[0] : 0) * s->gain;
    } else {
        const int p = s->C->rows < MAX_LINEAR_OUTPUTS ? s->C->rows : MAX_LINEAR_OUTPUTS;
        const int rows = s->C->rows;
        const int inputs = s->D->cols < m ? s->D->cols : m;
        double *c = elements(s->C), *dm = elements(s->D);
        double *x = elements(s->State), *phi = elements(s->Phi), *psi = elements(s->Psi);
        for (int i = 0; i < p; ++i) held[i] = 0;
        for (int j = 0; j < states; ++j)
            for (int i = 0; i < p; ++i) held[i] += c[i + (size_t)j * rows] * x[j];
        for (int j = 0; j < inputs; ++j)
            for (int i = 0; i < p; ++i) held[i] += dm[i + (size_t)j * rows] * u[j];
        /* The next state, in the library's one scratch vector (grown at the
         * first update of the largest block, never per step). */
        static double *next;
        static int nextSize;
        if (states > nextSize) {
            double *grown = realloc(next, sizeof(double) * (size_t)states);
            if (!grown) return held[port];
            next = grown;
            nextSize = states;
        }
        for (int i = 0; i < states; ++i) next[i] = 0;
        for (int j = 0; j < states; ++j)
            for (int i = 0; i < states; ++i) next[i] += phi[i + (size_t)j * states] * x[j];
        for (int j = 0; j < inputs; ++j)
            for (int i = 0; i < states; ++i) next[i] += psi[i + (size_t)j * states] * u[j];
        memcpy(x, next, sizeof(double) * (size_t)states);
    }
    s->lastUpdate = T;
    return held[port];
}

double simXferFunc(int index, double input) { return linearOutput(index, &input, 1, 0); }

double cgenStateSpace(int index, int count, ...) {
    double u[MAX_COLUMNS];
    va_list args;
    va_start(args, count);
    if (count > MAX_COLUMNS) count = MAX_COLUMNS;
    for (int i = 0; i < count; ++i) u[i] = va_arg(args, double);
    va_end(args);
    return linearOutput(index, u, count, 0);
}

double simStateSpaceOutput(int index, int port) {
    if (index < 0 || index >= MAX_SLOTS || port < 1 || port > MAX_LINEAR_OUTPUTS) return 0;
    return heldOutputs[index][port - 1];
}

/* ---- Producers and block functions ------------------------------------------ */

static double nearestOffset(double a, double b) {
    const double c = fmod(a, b);
    const double other = fabs(c) - fabs(b);
    return fabs(c) <= fabs(other) ? c : other;
}

/* Returns 1 at the evaluation closest to a pulse time, found by comparing its distance with those
   one evaluation earlier and later. A period shorter than the evaluation step gives a constant 1
   once the delay has passed. */
int pulseTrain(double delay, double period) {
    const double h = run.stepSize;
    double w = h;
    const double d = T - delay;
    if (d < run.start - w) return 0;
    if (period < h) return 1;
    /* With equal period and step the neighbours would lie exactly as close as this evaluation and
       the strict comparison would fail each time; a slightly shorter w breaks the tie. */
    if (period == h) w = h * 0.999999;
    const double g = nearestOffset(d, period);
    /* One strict and one non-strict comparison settle ties for the earlier evaluation: with period
       1.75, step 0.5 and no delay, T = 1.5 and T = 2.0 are both 0.25 away from the pulse, and only
       T = 1.5 returns 1. */
    return fabs(g) < fabs(nearestOffset(d - w, period)) && fabs(g) <= fabs(nearestOffset(d + w, period));
}

/* The band is centred on 0 and is taken off the output: with band 2, x = 3 gives 2, x = -3 gives
   -2 and x = 0.5 gives 0. */
double deadband(double x, double band) {
    const double m = fabs(x) - band / 2.0;
    return m < 0.0 ? 0.0 : (x < 0.0 ? -m : m);
}

/* The lower bound is applied last and wins if the bounds are crossed: limit(5, 4, 2) gives 4. */
double limit(double x, double lower, double upper) {
    const double m = upper < x ? upper : x;
    return lower > m ? lower : m;
}

double quantize(double x, double r) {
    /* Without this a tiny negative x, such as a rounding residue, would be floored to a full step
       of -r. */
    if (fabs(x) < fabs(r * 1e-14)) return 0.0;
    /* Nudges x upwards by a relative hair so that rounding does not cost a level: 0.3 / 0.1 comes
       out just below 3 and would floor to 2, while with the factor it gives 3. */
    const double k = r * x >= 0.0 ? 1.00000000000001 : 0.99999999999998;
    return r * floor(x * k / r);
}

/* The edges of the band belong to the zero zone: with band 2, x = 1 still gives 0. */
double relay(double x, double band) {
    const double h = band / 2.0;
    return x > h ? 1.0 : (x < -h ? -1.0 : 0.0);
}

/* 1 on the first evaluation at or after an upward crossing of `point`, -1
 * after a downward one, else 0. A new sample is taken once the time has
 * moved on by more than 1% of the step (and at every evaluation of the
 * first step, which outputs the held value); evaluations within the same
 * step compare against the sample before. Each call in the step function
 * has its own memory, by position. */
double crossDetect(double x, double point) {
    /* The slot follows from the call order, so a step function has to make the same crossDetect
       calls in the same order on every pass. */
    const int slot = run.crossSlot++;
    if (slot >= MAX_SLOTS) return 0;
    double q;
    if (isFirstTime || T > run.crossSampleTime[slot] + 0.01 * run.h) {
        q = run.crossLast[slot];
        run.crossPrevious[slot] = run.crossLast[slot];
        run.crossLast[slot] = x;
        run.crossSampleTime[slot] = T;
        if (isFirstTime) return run.crossOutput[slot];
    } else {
        /* Comparing with the sample before the current one lets repeated evaluations at the same
           time report the same crossing. */
        q = run.crossPrevious[slot];
    }
    double out = 0;
    /* Reaching the point counts as the crossing and leaving it does not: with point 0, the samples
       -1, 0, 1 give 1 at the 0 and then 0. */
    if (q > point && x <= point)
        out = -1;
    else if (q < point && x >= point)
        out = 1;
    run.crossOutput[slot] = out;
    return out;
}

double sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }
double bessel(double x, double order) { return jn((int)order, x); }

/* NaN arguments are passed over because they fail the comparison; with no usable argument the
   result is DBL_MAX. */
double cgenMin(int count, ...) {
    va_list args;
    va_start(args, count);
    double best = DBL_MAX;
    for (int i = 0; i < count; ++i) {
        const double v = va_arg(args, double);
        if (v < best) best = v;
    }
    va_end(args);
    return best;
}

double cgenMax(int count, ...) {
    va_list args;
    va_start(args, count);
    /* The start value is -DBL_MAX, since DBL_MIN is the smallest positive normal number and would
       hide negative arguments. */
    double best = -DBL_MAX;
    for (int i = 0; i < count; ++i) {
        const double v = va_arg(args, double);
        if (v > best) best = v;
    }
    va_end(args);
    return best;
}

static void plotSample(int n, const double *v) {
    if (!run.recording) return;
    if (!run.plot) {
        const char *name = getenv("DRAVEX_PLOT_FILE");
        run.plot = name ? fopen(name, "w") : NULL;
        /* Falls back to stdout both when the variable is unset and when the file cannot be opened. */
        if (!run.plot) run.plot = stdout;
    }
    /* 17 significant digits are enough to read back the identical double. */
    fprintf(run.plot, "%.17g", T);
    for (int i = 0; i < n; ++i) fprintf(run.plot, " %.17g", v[i]);
    fputc('\n', run.plot);
}
void plot1(double a) { plotSample(1, &a); }
void plot2(double a, double b) { const double v[] = {a, b}; plotSample(2, v); }
void plot3(double a, double b, double c) { const double v[] = {a, b, c}; plotSample(3, v); }
void plot4(double a, double b, double c, double d) { const double v[] = {a, b, c, d}; plotSample(4, v); }

void date(void) {}

double rtReadDigitalVal(int channel, int word) { (void)channel; (void)word; return 0; }
double rtreadFreqVal(int channel, int word) { (void)channel; (void)word; return 0; }
double rtreadAnalogVal(int channel, int word) { (void)channel; (void)word; return 0; }

/* ---- The run ------------------------------------------------------------------ */

void simInit(void (*step)(void), int states, int unitDelays, double start, double end, double h, int method) {
    run.step = step;
    run.states = states;
    run.unitDelays = unitDelays;
    run.start = start;
    run.end = end;
    run.h = h;
    run.method = method < 170 || method > 172 ? 172 : method;
    run.previousSlope = calloc((size_t)(states > 0 ? states : 1), sizeof(double));
    run.resetOn = calloc((size_t)(states > 0 ? states : 1), 1);
    run.resetValue = calloc((size_t)(states > 0 ? states : 1), sizeof(double));
    T = start;
}

/* Runs one pass of the step function. Recording is switched off again afterwards, so that only
   passes started with it on write exports, plots and delay samples. */
static void evaluate(int recording, double stepSize) {
    run.recording = recording;
    run.stepSize = stepSize;
    run.crossSlot = 0;
    run.step();
    run.recording = 0;
}

void startSim(void) {
    const double h = run.h;
    const double endLimit = run.end * 1.00000000000001;
    double carry = 0.0;
    const int n = run.states;
    isFirstTime = 1;
    run.stopRequest = run.stopCode = 0;
    clock_gettime(CLOCK_MONOTONIC, &run.startClock);
    for (T = run.start; T <= endLimit && run.stopCode == 0;) {
        run.lastPass = T + (h - carry) > endLimit;
        /* A stop requested during the last step: this step is still
         * completed, as the last one. */
        if (run.stopRequest) {
            run.stopCode = run.stopRequest;
            run.stopRequest = 0;
            run.lastPass = 1;
        }
        /* The simulator evaluates with the step halved under RK2. */
        evaluate(1, n > 0 && run.method >= 172 ? h * 0.5 : h);
        if (n > 0) {
            const double t = T;
            if (run.method == 170) {
                for (int i = 0; i < n; ++i)
                    if (!resetRule(i)) integOut[i] += derivIn[i] * h;
            } else if (run.method == 171) {
                T = t + h;
                evaluate(0, h);
                for (int i = 0; i < n; ++i) {
                    if (resetRule(i)) continue;
                    const double d = derivIn[i];
                    integOut[i] += (run.previousSlope[i] + d) * h * 0.5;
                    run.previousSlope[i] = d;
                }
            } else {
                const double g = 0.5 * h;
                for (int i = 0; i < n; ++i) {
                    integOut1[i] = integOut[i];
                    if (resetRule(i)) continue;
                    integOut[i] = integOut1[i] + derivIn[i] * g;
                }
                T = t + g;
                evaluate(0, g);
                for (int i = 0; i < n; ++i)
                    if (!resetRule(i)) integOut[i] = integOut1[i] + 2.0 * derivIn[i] * g;
            }
            T = t;
            limitIntegOutput();
        }
        isFirstTime = 0;
        const double increment = h - carry;
        const double next = T + increment;
        carry = (next - T) - increment;
        T = next;
    }
    if (run.plot && run.plot != stdout) fclose(run.plot);
    run.plot = NULL;
}
