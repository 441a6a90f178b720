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
 * The linear blocks' MATRIX statics are followed by the array holding
 * their remaining elements; the file relies on the two staying together,
 * which the section and the no-reorder request below ensure with GCC (and
 * compilers that follow its attributes and pragmas) at any optimization.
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

/* The only statics of a generated file are the linear blocks' MATRIX
 * records, each followed by the array of its remaining elements, which the
 * library reads as the record's elements. One section of their own keeps
 * them in the order written, the all-zero arrays included (which would
 * otherwise be moved to the zero-filled section, or dropped as unused, or
 * laid out in another order when optimizing). */
#ifndef DRAVEX_CGEN_LIBRARY
#pragma GCC optimize("no-toplevel-reorder")
#define static static __attribute__((section(".data.dravex_matrices"), aligned(8), used))
#endif

/* Tables of the generated file. */
extern DOUBLE derivIn[], integOut0[], integOut1[], delayOut[], delayIn[], SHBuf[];
extern DOUBLE *integOut;
extern INTEG_LIMIT integLimit[];
extern TIME_DELAY_INFO timeDelayInfo[];
extern DATA_FILE_INFO importBuf[];
extern XFERFUN_INFO xferFunInfo[];
extern double T, Zed;
extern int isFirstTime;

/* The run. */
void simInit(void (*step)(void), int states, int unitDelays, double start, double end, double h, int method);
void startSim(void);
void limitIntegOutput(void);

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

/* State, delay and sampling blocks. */
void cgenLimit(DOUBLE *state, double high, double low);
#define LIMIT(state, high, low) cgenLimit(&(state), high, low)
/* Unit delay: on a clock pulse (at most one per 0.49 step) the output
 * becomes the sample taken at the previous pulse; LATCH_DELAY, after the
 * pass, takes the new sample. */
double cgenUnitDelay(double clock, double input, int index);
void cgenLatchDelay(double clock, double input, int index);
#define UNIT_DELAY(clock, input, index) cgenUnitDelay(clock, input, index)
#define LATCH_DELAY(clock, input, index) cgenLatchDelay(clock, input, index)
double cgenSampleHold(double clock, double input, int index);
#define SAMPLE_HOLD(clock, input, index) cgenSampleHold(clock, input, index)
/* Time delay: input(T - delay) from a line sampled once per step. */
double simTimeDelay(int index, double delay, double input);

/* Linear blocks: the output (output 1 of a state-space block). */
double simXferFunc(int index, double input);
double cgenStateSpace(int index, int count, ...);
#define simStateSpace(index, ...) cgenStateSpace(index, CGEN_COUNT(__VA_ARGS__), CGEN_DOUBLES(__VA_ARGS__))

/* Producers. */
int pulseTrain(double delay, double period);

/* Functions named by block captions. */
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

/* Real-time inputs: no driver; 0. */
double rtReadDigitalVal(int channel, int word);
double rtreadFreqVal(int channel, int word);
double rtreadAnalogVal(int channel, int word);

#endif
