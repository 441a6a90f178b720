/*
 * cgen.h - the run-time library of C files written by the Dravex code
 * generator. A generated file compiles with
 *
 *     cc -std=gnu17 model.c cgen.c -lm
 *
 * and simulates its diagram: main() calls simInit with the step function,
 * the state and unit-delay counts, the time range, the step and the
 * integration method (170 Euler, 171 Trapezoidal, 172 Runge-Kutta 2nd
 * order), opens the data files, and startSim() steps from the start to the
 * end time as the simulator does:
 *
 *   per step at time T: the step function (every block once: outputs,
 *   derivatives derivIn[], export and plot samples), then the method's
 *   further evaluations and the state update of integOut[], the limited
 *   integrators' clamp (limitIntegOutput), the unit-delay latches; then T
 *   advances by the step with compensated summation.
 *
 * Exports write the export block's file format: a "#I=start,end,interval"
 * header line (unless the table says otherwise) and one row per recorded
 * sample, each value a tab and the number with the block's digits.
 *
 * The generated file defines the tables named below; those it has no use
 * for (no time delay, data file or linear block) are supplied here empty.
 * A linear block's MATRIX record with more than one element is written as
 * the first member of a static structure whose second member holds the
 * remaining elements, so the library reads them past the record's first.
 *
 * Blocks that can fail (division, the functions with a domain, error
 * blocks) report "Dravex: <message> [block <name>]" on stderr once, keep
 * their last good output, and make main() return 4, as a batch run of the
 * simulator exits.
 */
#ifndef DRAVEX_CGEN_H
#define DRAVEX_CGEN_H

#include <math.h>

typedef double DOUBLE;
typedef short INT;

typedef struct {
    char flags;
    short rows;
    short cols;
    double el[1]; /* rows x cols, column-major; the rest follows the record */
} MATRIX;

typedef struct {
    double high;
    double low;
} INTEG_LIMIT;

typedef struct {
    int size;      /* buffer entries in use */
    int capacity;  /* buffer entries */
    DOUBLE *buf;
} TIME_DELAY_INFO;

typedef struct {
    const char *name;
    double start;
    double end;
    double interval;
    int count;       /* export: connected inputs; import and map: outputs */
    int precision;   /* export: significant digits */
    double last;     /* run-time use */
    int timeColumn;  /* 1-based column of time, 0: fixed interval */
} DATA_FILE_INFO;

typedef struct {
    int count;
    DOUBLE *coefficients;
} COEFFICIENT_LIST;

typedef struct {
    int discrete;     /* -1 discrete, 0 continuous */
    double dT;        /* sample time of a discrete system */
    double gain;      /* the output of a system without state: gain x input */
    MATRIX *C, *D, *Phi, *Psi, *State;
    COEFFICIENT_LIST denominator;
    double lastUpdate;
} XFERFUN_INFO;

/* Tables of the generated file. */
extern DOUBLE derivIn[], integOut0[], integOut1[], delayOut[], delayIn[], SHBuf[];
extern DOUBLE *integOut;
extern INTEG_LIMIT integLimit[];
extern TIME_DELAY_INFO timeDelayInfo[];
extern DATA_FILE_INFO importBuf[];
extern XFERFUN_INFO xferFunInfo[];
extern double T, Zed;
extern int isFirstTime;
extern const char *const cgenCheckedBlocks[];

/* The run. */
void simInit(void (*step)(void), int states, int unitDelays, double start, double end, double h, int method);
void startSim(void);
void limitIntegOutput(void);
/* 0, or 4 when a block reported an error. */
int simExitCode(void);

/* Data files. */
void simExportInit(int file);
void simExportClose(int file);
void simInitImport(int file);
void simInitMap(int file);
void cgenExport(int file, int count, ...);
double import(int file, int column);
double cgenMap1d(int file, int output, double x);
#define CGEN_COUNT(...) CGEN_COUNT_(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define CGEN_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, n, ...) n
/* Every variable argument as a double (an expression may be INT). */
#define CGEN_CAT(a, b) CGEN_CAT_(a, b)
#define CGEN_CAT_(a, b) a##b
#define CGEN_DOUBLES(...) CGEN_CAT(CGEN_D, CGEN_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define CGEN_D1(a) (double)(a)
#define CGEN_D2(a, ...) (double)(a), CGEN_D1(__VA_ARGS__)
#define CGEN_D3(a, ...) (double)(a), CGEN_D2(__VA_ARGS__)
#define CGEN_D4(a, ...) (double)(a), CGEN_D3(__VA_ARGS__)
#define CGEN_D5(a, ...) (double)(a), CGEN_D4(__VA_ARGS__)
#define CGEN_D6(a, ...) (double)(a), CGEN_D5(__VA_ARGS__)
#define CGEN_D7(a, ...) (double)(a), CGEN_D6(__VA_ARGS__)
#define CGEN_D8(a, ...) (double)(a), CGEN_D7(__VA_ARGS__)
#define CGEN_D9(a, ...) (double)(a), CGEN_D8(__VA_ARGS__)
#define CGEN_D10(a, ...) (double)(a), CGEN_D9(__VA_ARGS__)
#define CGEN_D11(a, ...) (double)(a), CGEN_D10(__VA_ARGS__)
#define CGEN_D12(a, ...) (double)(a), CGEN_D11(__VA_ARGS__)
#define CGEN_D13(a, ...) (double)(a), CGEN_D12(__VA_ARGS__)
#define CGEN_D14(a, ...) (double)(a), CGEN_D13(__VA_ARGS__)
#define CGEN_D15(a, ...) (double)(a), CGEN_D14(__VA_ARGS__)
#define CGEN_D16(a, ...) (double)(a), CGEN_D15(__VA_ARGS__)
#define export(file, ...) cgenExport(file, CGEN_COUNT(__VA_ARGS__), CGEN_DOUBLES(__VA_ARGS__))
#define map1d(file, output, x) cgenMap1d(file, output, x)
/* Two-dimensional map: bilinear in the table over (x, y). */
double cgenMap2d(int file, double x, double y);
#define map2d(file, x, y) cgenMap2d(file, x, y)

/* State, delay and sampling blocks. */
void cgenLimit(DOUBLE *state, double high, double low);
#define LIMIT(state, high, low) cgenLimit(&(state), high, low)
/* Reset integrator `state`: its reset input and reset value as this
 * evaluation gives them. While the reset is on (as a logic value), every
 * state pass of the step sets the state to the value instead of moving it,
 * as the simulator's reset rule does; cgenResetAfterClamp applies the rule
 * again after the clamp of limited integrators (limitIntegOutput). */
void cgenReset(int state, double reset, double value);
void cgenResetAfterClamp(int state);
/* Unit delay: on a clock pulse (at most one per 0.49 step) the output
 * becomes the sample taken at the previous pulse; LATCH_DELAY, after the
 * pass, takes the new sample. */
double cgenUnitDelay(double clock, double input, int index);
void cgenLatchDelay(double clock, double input, int index);
#define UNIT_DELAY(clock, input, index) cgenUnitDelay(clock, input, index)
#define LATCH_DELAY(clock, input, index) cgenLatchDelay(clock, input, index)
double cgenSampleHold(double clock, double input, int index);
#define SAMPLE_HOLD(clock, input, index) cgenSampleHold(clock, input, index)
/* Time delay: input(T - delay) from the block's delay line. */
double simTimeDelay(int index, double delay, double input);

/* Linear blocks: the output (of a state-space block: output 1, from an
 * update when its period has passed). simStateSpaceOutput gives output
 * `port` (1-based) of the block's last update. */
double simXferFunc(int index, double input);
double cgenStateSpace(int index, int count, ...);
#define simStateSpace(index, ...) cgenStateSpace(index, CGEN_COUNT(__VA_ARGS__), CGEN_DOUBLES(__VA_ARGS__))
double simStateSpaceOutput(int index, int port);

/* Producers. */
int pulseTrain(double delay, double period);

/* Logic value of an input: truncated toward zero to 32 bits, the low 16
 * bits as a signed number. */
short cgenLogic(double x);
#define LOGIC(x) cgenLogic((double)(x))

/* Checked blocks: `slot` indexes cgenCheckedBlocks. */
double cgenDivide(double x, double y, int slot);
double cgenSqrt(double x, int slot);
double cgenLn(double x, int slot);
double cgenLog10(double x, int slot);
double cgenAsin(double x, int slot);
double cgenAcos(double x, int slot);
double cgenSin(double x, int slot);
double cgenCos(double x, int slot);
/* Stop: a logic value above 0 ends the run after the step that follows
 * (1 and 2 alike: the program has no automatic restart); error: a nonzero
 * logic value reports the block and halts the same way. */
void cgenStop(double x, int slot);
void cgenError(double x, int slot);
/* Milliseconds since the run started on a monotonic clock. */
double cgenRealTime(void);
double cgenInt(double x);
double cgenAtan2(double y, double x);

/* Functions of the blocks' types. */
double deadband(double x, double band);
double limit(double x, double lower, double upper);
double quantize(double x, double resolution);
double relay(double x, double band);
double crossDetect(double x, double point);
double sign(double x);
double bessel(double x, double order);
double cgenMin(int count, ...);
double cgenMax(int count, ...);
#define min(...) cgenMin(CGEN_COUNT(__VA_ARGS__), CGEN_DOUBLES(__VA_ARGS__))
#define max(...) cgenMax(CGEN_COUNT(__VA_ARGS__), CGEN_DOUBLES(__VA_ARGS__))

/* Plots: each sample as a line "T v1 v2 ..." on the plot file (stdout,
 * or the file named by the environment variable DRAVEX_PLOT_FILE). */
void plot1(double a);
void plot2(double a, double b);
void plot3(double a, double b, double c);
void plot4(double a, double b, double c, double d);

/* A date block (an annotation on the diagram's face): nothing to do. */
void date(void);

/* Real-time inputs: no driver; 0. */
double rtReadDigitalVal(int channel, int word);
double rtreadFreqVal(int channel, int word);
double rtreadAnalogVal(int channel, int word);

#endif
